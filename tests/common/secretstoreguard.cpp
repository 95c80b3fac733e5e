// Linked into every test that stores an API key: such a test refuses to start
// outside run-isolated, where its key would replace the person's own.
#include "testisolation.h"

#include <cstdio>
#include <cstdlib>

namespace {

const bool guarded = [] {
    std::string why;
    if (!insideIsolatedTestEnvironment(&why)) {
        std::fprintf(
            stderr,
            "FAIL: this test writes to the keyring and runs only in a private session (%s).\n"
            "Run it through ctest, or by hand as: tests/common/run-isolated <test binary>\n",
            why.c_str());
        std::exit(EXIT_FAILURE);
    }
    return true;
}();

} // namespace
