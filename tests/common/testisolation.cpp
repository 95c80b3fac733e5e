#include "testisolation.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool fail(std::string *why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return false;
}

} // namespace

bool insideIsolatedTestEnvironment(std::string *why)
{
    // A marker alone could be inherited or exported by hand; the bus and the home
    // must also be the ones the launcher made inside that fresh folder.
    const std::string root = variable("CONFABO_TEST_ROOT");
    if (root.empty() || root.front() != '/')
        return fail(why, "CONFABO_TEST_ROOT is not set");
    // A test may also point a child at a bus that does not exist, inside the same folder.
    const std::string bus = variable("DBUS_SESSION_BUS_ADDRESS");
    const std::string inside = "unix:path=" + root + "/";
    if (bus.compare(0, inside.size(), inside) != 0 || bus.find("/..") != std::string::npos)
        return fail(why, "the session bus is not the launcher's private one");
    std::error_code error;
    if (bus == inside + "bus" && !std::filesystem::is_socket(root + "/bus", error))
        return fail(why, "the private session bus is gone");
    if (variable("HOME") != root + "/home")
        return fail(why, "HOME is not the launcher's temporary home");
    return true;
}
