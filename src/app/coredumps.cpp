#include "coredumps.h"

#include <QtGlobal>

#include <sys/prctl.h>

bool CoreDumps::restrictUnlessAllowed()
{
    if (qEnvironmentVariableIntValue("CONFABO_ALLOW_CORE_DUMPS") == 1)
        return true;
    // Cannot fail for these arguments; a kernel that refused would leave the
    // default, which is no worse than before.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    return false;
}
