// Start-up against a browser-based peer and the bare Qt Quick Controls window
// (the toolkit's floor), in the same run on the same X server:
// time from exec to the first frame of the first window (the first damage on a
// mapped top-level window of the process tree), and the PSS of the whole process
// tree after a few idle seconds. Needs DISPLAY (scripts/bench-startup provides
// Xvfb and a session bus); Chromium is skipped when it is not installed.
#include <benchmark/benchmark.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A variable that is set but empty counts as unset, so the callers that parse a number get the
// fallback and not an empty string.
std::string envOr(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return (value && *value) ? value : fallback;
}

// Every process whose parent chain leads to root, root included.
std::set<pid_t> processTree(pid_t root)
{
    // One pass over /proc records each process under its parent, then a walk from the root
    // collects the descendants. It is a snapshot: processes may start or end while it is taken.
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the directory listing and this read; it is then left out.
        if (!std::getline(stat, line))
            continue;
        // The command name may hold spaces: the fields after it follow the last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // Skips the ')' and the space after it. From "42 (a b) S 7 ..." this leaves "S 7 ...", so
        // the state is S and the parent is 7.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        children[parent].push_back(static_cast<pid_t>(std::stoi(name)));
    }
    std::set<pid_t> tree{root};
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        // A process is queued only when it is new to the set, so the walk ends even if reused
        // process numbers made the snapshot inconsistent.
        for (const pid_t child : children[pid])
            if (tree.insert(child).second)
                todo.push_back(child);
    }
    return tree;
}

// PSS divides each shared page among the processes that map it, so adding up the tree does not
// count shared libraries once per process as RSS would.
double treePssMiB(pid_t root)
{
    double kib = 0;
    for (const pid_t pid : processTree(root)) {
        // If the process has ended or the file cannot be read, the loop sees no lines and the
        // process adds nothing.
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);)
            if (line.rfind("Pss:", 0) == 0) {
                // The value follows the label as in "Pss:    1234 kB"; stod skips the blanks and
                // stops at the unit. The colon in the match keeps out longer labels such as
                // "Pss_Anon:".
                kib += std::stod(line.substr(4));
                break;
            }
    }
    return kib / 1024.0;
}

// Holds one X connection and turns its map and damage events into the time of a first frame.
// Construct it before launching the program, and check ok() before calling firstFrame().
class XWatch {
public:
    XWatch()
    {
        // A busy server may refuse a connection for a moment.
        for (int attempt = 0; attempt < 50; ++attempt) {
            // xcb_connect returns an object even on failure, so each failed attempt must be
            // disconnected too. Fifty attempts with 100 ms between them allow about five seconds.
            m_connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(m_connection))
                break;
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!m_connection)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Reports the mapping of the root's direct children. Windows mapped before this selection
        // takes effect raise no event here.
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const xcb_query_extension_reply_t *damage =
            xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage && damage->present) {
            // Extension events get their numbers from the server at run time, so the code is
            // computed from the base in its reply.
            m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
            // The Damage extension expects the client to negotiate a version before it makes other
            // requests.
            xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
                m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr);
            free(version);
        }
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, 11, "_NET_WM_PID"), nullptr);
        // The atom is created if no client has used the name yet, so it is missing only when the
        // request itself fails.
        m_pidAtom = atom ? atom->atom : XCB_ATOM_NONE;
        free(atom);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~XWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool ok() const { return m_ok; }
    bool hasDamage() const { return m_damageEvent != 0; }

    // Waits for the first window of the tree to be mapped and then drawn into.
    // Returns the moment of that first frame, or nothing on timeout.
    std::optional<Clock::time_point> firstFrame(pid_t root, std::chrono::seconds timeout)
    {
        // The deadline is checked between events; a property lookup in belongsTo() can run
        // slightly past it.
        const auto deadline = Clock::now() + timeout;
        std::set<xcb_window_t> watched;
        while (Clock::now() < deadline) {
            // Polling does not block, so the timeout and a lost connection are noticed even when
            // no events arrive. The 200 microsecond sleep limits the delay this adds to the
            // measured time.
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                if (xcb_connection_has_error(m_connection))
                    return std::nullopt;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing types.
            const uint8_t type = event->response_type & 0x7f;
            std::optional<Clock::time_point> frame;
            if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Override-redirect windows, such as menus and tooltips, bypass the window manager
                // and do not count as the first window.
                if (!map->override_redirect && belongsTo(map->window, root)) {
                    // Without the Damage extension the moment of mapping stands in for the first
                    // frame.
                    if (!hasDamage())
                        frame = Clock::now();
                    else if (watched.insert(map->window).second) {
                        // This level reports when the damaged area goes from empty to non-empty.
                        // One report per window is enough, so the damage is never subtracted.
                        xcb_damage_create(m_connection, xcb_generate_id(m_connection), map->window,
                                          XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                        // Polling does not send queued requests; without the flush the damage
                        // request could stay in the client's buffer.
                        xcb_flush(m_connection);
                    }
                }
            } else if (hasDamage() && type == m_damageEvent) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                // The set is local to this call, so late damage from a window of an earlier round
                // is ignored.
                if (watched.count(damage->drawable))
                    frame = Clock::now();
            }
            free(event);
            if (frame)
                return frame;
        }
        return std::nullopt;
    }

private:
    // Compares the window's process with the whole tree, because a program may open its window
    // from a child process. The tree is read anew for each window, as it grows during start-up.
    bool belongsTo(xcb_window_t window, pid_t root)
    {
        // With no atom to ask for, any window is accepted.
        if (m_pidAtom == XCB_ATOM_NONE)
            return true;
        // The property may come a moment after the map; ask a few times.
        for (int attempt = 0; attempt < 50; ++attempt) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            // The property counts only if it holds exactly one 32-bit value; a missing one has
            // length 0 and leads to another try.
            const bool has = reply && xcb_get_property_value_length(reply) == 4;
            const pid_t pid = has ? *static_cast<uint32_t *>(xcb_get_property_value(reply)) : 0;
            free(reply);
            if (has)
                return processTree(root).count(pid) > 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A window that still has no process number after fifty tries is treated as foreign.
        return false;
    }

    // Owned by this object and closed in the destructor; null when no attempt succeeded.
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    // Zero means the extension is absent, as event numbers of extensions start well above it.
    uint8_t m_damageEvent = 0;
    bool m_ok = false;
};

// Starts the program with its home, config, data and cache under the given folder, so that no
// round finds files left by another. Returns the process number, or -1 on failure.
pid_t launch(const std::vector<std::string> &argv, const fs::path &home)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    // The loop above dropped it with the other XDG_ variables, but it names the session's folder
    // of sockets, which the program may still need.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"))
        env.push_back(std::string("XDG_RUNTIME_DIR=") + runtime);
    // The memory count reads /proc/<pid>/smaps_rollup, which a non-dumpable
    // process (Confabo, for its API key) keeps from its user's other programs.
    env.push_back("CONFABO_ALLOW_CORE_DUMPS=1");
    // These arrays point into the strings of argv and env, so neither may change until posix_spawn
    // returns. Both need a null pointer at the end.
    std::vector<char *> args, envp;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const auto &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group numbered like its own process, which lets
    // stop() signal its helpers through -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Uses args[0] as a path without searching PATH, and returns the error number instead of
    // setting errno.
    const int error = posix_spawn(&pid, args[0], &files, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// Asks the whole group to end, waits about two seconds and then kills it. The leader is reaped on
// either path, so no zombie remains for later rounds.
void stop(pid_t pid)
{
    kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            kill(-pid, SIGKILL); // stragglers of the group
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    // This wait may block, since SIGKILL cannot be caught or ignored.
    waitpid(pid, nullptr, 0);
}

// One round per iteration: launch, first frame, idle, PSS, stop.
void measure(benchmark::State &state, const std::vector<std::string> &argv)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("DISPLAY is not set: run through scripts/bench-startup");
        return;
    }
    if (access(argv[0].c_str(), X_OK) != 0) {
        state.SkipWithError((argv[0] + " is not installed").c_str());
        return;
    }
    // Created before the loop, so the event selection is in place before the first launch.
    XWatch watch;
    if (!watch.ok()) {
        state.SkipWithError("no X server");
        return;
    }
    const int idleSeconds = std::stoi(envOr("CONFABO_BENCH_IDLE_SECONDS", "3"));
    double pss = 0;
    for (auto _ : state) {
        // mkdtemp overwrites the X characters in place, so each round needs a new writable array.
        char pattern[] = "/tmp/confabo-startup-XXXXXX";
        const fs::path home = mkdtemp(pattern);
        // The placeholder is replaced in a copy, because the folder differs from round to round.
        // Only the first "{home}" of an argument is replaced; 6 is its length.
        std::vector<std::string> args = argv;
        for (auto &a : args)
            if (auto at = a.find("{home}"); at != std::string::npos)
                a.replace(at, 6, home.string());
        // Taken before launch(), so preparing the environment and spawning are part of the
        // measured time.
        const auto start = Clock::now();
        const pid_t pid = launch(args, home);
        if (pid < 0) {
            state.SkipWithError("could not start the program");
            break;
        }
        const auto frame = watch.firstFrame(pid, std::chrono::seconds(30));
        if (!frame) {
            stop(pid);
            fs::remove_all(home);
            state.SkipWithError("no window within 30 s");
            break;
        }
        // Only this span is reported; the idle wait, the memory count and the clean-up stay
        // outside it.
        state.SetIterationTime(std::chrono::duration<double>(*frame - start).count());
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        // Must come before stop(), since the figures in /proc vanish with the processes.
        pss = treePssMiB(pid);
        stop(pid);
        fs::remove_all(home);
    }
    state.counters["PSS_MiB"] = pss;
}

void BM_Confabo(benchmark::State &state)
{
    measure(state, {envOr("CONFABO_BIN", CONFABO_BINARY)});
}

// The same toolkit's bare window: the floor Confabo's start-up is read against.
void BM_FloorWindow(benchmark::State &state)
{
    measure(state, {envOr("CONFABO_FLOOR_BIN", CONFABO_FLOOR_BINARY)});
}

void BM_Chromium(benchmark::State &state)
{
    // The path is appended directly to the scheme, so it has to be absolute to form a valid file
    // URL.
    const std::string page = "file://" + envOr("CONFABO_BENCH_PAGE", CONFABO_CHAT_PAGE);
    measure(state,
            {envOr("CHROMIUM", "/usr/bin/chromium"), "--app=" + page,
             "--user-data-dir={home}/chromium", "--no-sandbox", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--disable-quic", "--disable-default-apps", "--password-store=basic"});
}

// Runs while the benchmarks are registered, before main, so the variable must be set when the
// program starts.
int reps()
{
    return std::stoi(envOr("CONFABO_BENCH_ROUNDS", "7"));
}

} // namespace

// Run with --benchmark_enable_random_interleaving=true (as scripts/bench-startup does)
// so the rounds of the programs alternate and see the same machine load.
BENCHMARK(BM_Confabo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(reps());
// One iteration per repetition makes each start a sample of its own, from which the library can
// report mean, median and spread.
BENCHMARK(BM_FloorWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(reps());
BENCHMARK(BM_Chromium)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(reps());

BENCHMARK_MAIN();
