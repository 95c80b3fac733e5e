#pragma once

// The API key sits in the process's memory once read: a core dump (a crash with
// systemd-coredump, or a gcore of the running app) would write it out. The
// process is marked non-dumpable, as the ssh and gpg agents are, which also keeps
// other programs of the same user from attaching a debugger to read it.
// CONFABO_ALLOW_CORE_DUMPS=1 leaves dumps on, for debugging a crash.
namespace CoreDumps {

// Called first thing in main, before any secret can be read; returns whether
// dumps stay allowed.
bool restrictUnlessAllowed();

} // namespace CoreDumps
