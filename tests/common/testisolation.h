#pragma once

#include <string>

// Whether this process runs inside the private world that tests/common/run-isolated
// sets up (its own home, D-Bus session and keyring), so a secret it stores can only
// land in a throw-away keyring. When not, `why` says what is missing.
bool insideIsolatedTestEnvironment(std::string *why = nullptr);
