/*
 * Starts a private Xvfb for each XServer, runs programs on it through xtrace, and reads from the
 * trace which top-level windows they made. run_traced puts xtrace in front of the command: xtrace
 * listens on a number held by ReservedDisplay, passes the traffic on to the server and writes it
 * to a file, which top_level_windows parses after the run. ask_windows_to_close works on a live
 * display instead: a forked child connects, sends the close requests and reports through a pipe
 * how many windows it counted.
 */
#include "x_server.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "harness.hpp"
#include "leftovers.hpp"

namespace gametest {
namespace {

// Starts Xvfb and returns its pid; the display number arrives on display_fd.
pid_t spawn_xvfb(int display_fd) {
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string fd_text = std::to_string(display_fd);
    // A test may run several programs on one server: an X server resets when
    // its last client leaves, and refuses a client that connects meanwhile.
    std::array<std::string, 9> arguments{XVFB_PATH, "-displayfd", fd_text,         "-nolisten", "tcp",
                                         "-screen", "0",          harness::screen, "-noreset"};
    // One element longer than arguments and zeroed, so the last entry stays the null pointer that
    // must end argv.
    std::array<char*, arguments.size() + 1> argv{};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        argv.at(i) = arguments.at(i).data();
    }
    pid_t pid = -1;
    // Xvfb inherits display_fd under the same number, which is why fd_text can name it. The caller
    // must have cleared its close-on-exec flag, or it would be closed as Xvfb starts.
    const int spawned = posix_spawn(&pid, XVFB_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " XVFB_PATH);
    }
    return pid;
}

// Collects the text up to its line feed, since one read may return only a part: "10" and then
// "3\n" give "103". The 30 s limit applies to each wait, not to the loop as a whole.
std::string read_display_number(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    constexpr int startup_timeout_ms = 30000;
    while (number.empty() || number.back() != '\n') {
        if (poll(&ready, 1, startup_timeout_ms) != 1) {
            throw std::runtime_error("Xvfb did not report its display within 30 s");
        }
        std::array<char, 16> chunk{};
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        // A read of 0 bytes is the end of the pipe, which comes only when no process holds the
        // write end any more: the caller must close its own copy first.
        if (got <= 0) {
            throw std::runtime_error("Xvfb ended before reporting its display");
        }
        number.append(chunk.data(), static_cast<std::size_t>(got));
    }
    number.pop_back();
    return number;
}

// Xvfb may miss a SIGTERM, under load, and sleep on until its screen saver's
// timer, ten minutes later: the signal is sent again until it has ended.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    // The result is 0 only while the process still runs. Until it is reaped here its pid cannot be
    // given to another process, so the repeated signal cannot hit a stranger.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, SIGTERM);
    }
}

// Claims an X display number no server uses, the way X servers do it: by
// creating its lock file exclusively. xtrace listens there for the program.
class ReservedDisplay {
public:
    ReservedDisplay() {
        for (int number = 200; number < 400; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (access(socket.c_str(), F_OK) == 0) {
                continue;
            }
            // O_EXCL makes the open fail when the file exists, so two tests that try the same
            // number at once cannot both get it. A lock left by a process long gone is passed over
            // too, not taken over.
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd == -1) {
                continue;
            }
            const std::string pid = std::to_string(getpid()) + "\n";
            const bool written = write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
            close(fd);
            if (!written) {
                unlink(lock.c_str());
                continue;
            }
            number_ = number;
            // Both paths are registered, though the socket does not exist yet: xtrace makes it
            // later. The destructor takes both out again.
            leftovers::add_path([&lock]() -> const std::string& { return lock; });
            leftovers::add_path([&socket]() -> const std::string& { return socket; });
            return;
        }
        throw std::runtime_error("no free X display number between 200 and 399");
    }
    // The socket goes before the lock. While the lock stands no other ReservedDisplay can take the
    // number, so the socket removed here cannot be a new owner's.
    ~ReservedDisplay() {
        for (const std::string& path :
             {"/tmp/.X11-unix/X" + std::to_string(number_), "/tmp/.X" + std::to_string(number_) + "-lock"}) {
            unlink(path.c_str());
            leftovers::remove_path(path);
        }
    }
    ReservedDisplay(const ReservedDisplay&) = delete;
    ReservedDisplay& operator=(const ReservedDisplay&) = delete;
    ReservedDisplay(ReservedDisplay&&) = delete;
    ReservedDisplay& operator=(ReservedDisplay&&) = delete;

    [[nodiscard]] std::string name() const { return ":" + std::to_string(number_); }

private:
    int number_ = -1;
};

// Replays the trace line by line into a list of the root's direct children, in the order of their
// creation. The root's id comes from the first connection setup in the trace. Requests for windows
// that are not in the list, such as those deeper in the tree, change nothing.
std::vector<TracedWindow> top_level_windows(const std::string& trace) {
    std::smatch match;
    const std::regex root_pattern("root=(0x[0-9a-f]+)");
    if (!std::regex_search(trace, match, root_pattern)) {
        throw std::runtime_error("the trace holds no connection setup with a root window");
    }
    const std::string root = match[1];

    const std::regex create_pattern(R"(Request\(1\): CreateWindow .*window=(0x[0-9a-f]+) parent=(0x[0-9a-f]+) )"
                                    R"(x=(-?\d+) y=(-?\d+) width=(\d+) height=(\d+) .*class=(\w+))");
    const std::regex name_pattern(
        R"re(ChangeProperty .*window=(0x[0-9a-f]+) property=0x[0-9a-f]+\("(WM_NAME|WM_CLASS)"\) )re"
        R"(type=0x[0-9a-f]+\("STRING"\) data='([^']*)')");
    const std::regex destroy_pattern(R"(Request\(4\): DestroyWindow window=(0x[0-9a-f]+))");
    const std::regex map_pattern(R"(Request\(8\): MapWindow window=(0x[0-9a-f]+))");

    std::vector<TracedWindow> windows;
    // The pointer is good only until the next push_back, which may move the elements. The cast on
    // the null return gives both returns the one type that the lambda's deduction needs.
    const auto find = [&windows](const std::string& id) {
        for (TracedWindow& window : windows) {
            if (window.id == id) {
                return &window;
            }
        }
        return static_cast<TracedWindow*>(nullptr);
    };
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, match, create_pattern)) {
            const bool input_output = match[7] == "InputOutput";
            const int width = std::stoi(match[5]);
            const int height = std::stoi(match[6]);
            // With root 0x29d, a window 0x400001 created under it at 800x600 is listed with a
            // client size of 800x600 as well. If an InputOutput child of 780x560 is then created
            // under 0x400001, the client size becomes 780x560; a later such child would replace it
            // again.
            if (match[2] == root) {
                windows.push_back({match[1], input_output, std::stoi(match[3]), std::stoi(match[4]), width, height,
                                   width, height, "", "", false, false});
            } else if (TracedWindow* frame = find(match[2]); frame != nullptr && input_output) {
                frame->client_width = width;
                frame->client_height = height;
            }
        } else if (std::regex_search(line, match, map_pattern)) {
            if (TracedWindow* window = find(match[1])) {
                window->mapped = true;
            }
        } else if (std::regex_search(line, match, name_pattern)) {
            if (TracedWindow* window = find(match[1])) {
                (match[2] == "WM_NAME" ? window->title : window->wm_class) = match[3];
            }
        } else if (std::regex_search(line, match, destroy_pattern)) {
            if (TracedWindow* window = find(match[1])) {
                // The entry is marked and not erased, so a window that was closed before the
                // program ended still appears in the result.
                window->destroyed = true;
            }
        }
    }
    return windows;
}

// A window may be destroyed between the listing and the request for it.
int ignore_error(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// IsViewable means that the window and all its ancestors are mapped. For a window already gone the
// query returns 0, provided that ignore_error is installed: Xlib's default handler would end the
// process.
bool shown(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool takes_close_request(Display* display, Window window, Atom delete_window) {
    if (!shown(display, window)) {
        return false;
    }
    Atom* protocols = nullptr;
    int count = 0;
    // The call returns 0 for a window without the WM_PROTOCOLS property; such a window gets no
    // close request. On success the list is the caller's to free, after the search has read it.
    if (XGetWMProtocols(display, window, &protocols, &count) == 0) {
        return false;
    }
    const bool takes = std::find(protocols, protocols + count, delete_window) != protocols + count;
    XFree(protocols);
    return takes;
}

// Returns how many shown windows with a class it counted, whether or not it asked them to close.
// With once.shown at 2 and one such window there, it sends nothing and returns 1; with the default
// of 0 it asks at once. A display that cannot be opened counts as 0.
int close_windows_here(const std::string& display_name, const CloseOnce& once) {
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) {
        return 0;
    }
    // The handler is set for the whole process, not for this display; running in the forked child
    // keeps it out of the test program.
    XSetErrorHandler(ignore_error);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int shown_count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        const auto shown_with_class = [&](Window window) {
            XClassHint hint{};
            if (!shown(display, window) || XGetClassHint(display, window, &hint) == 0) {
                return false;
            }
            // XGetClassHint allocates both strings, and the caller must free them.
            XFree(hint.res_name);
            XFree(hint.res_class);
            return true;
        };
        shown_count = static_cast<int>(std::count_if(children, children + count, shown_with_class));
        const bool there = shown_count >= once.shown;
        for (unsigned int i = 0; there && i < count; ++i) {
            if (!takes_close_request(display, children[i], delete_window)) {
                continue;
            }
            XEvent close{};
            close.xclient.type = ClientMessage;
            close.xclient.window = children[i];
            close.xclient.message_type = protocols;
            // Format 32 has Xlib read the data as longs, whatever their size here.
            close.xclient.format = 32;
            close.xclient.data.l[0] = static_cast<long>(delete_window);
            close.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the server sends the event to the client that created the
            // window, whatever events that client selected.
            XSendEvent(display, children[i], False, NoEventMask, &close);
        }
        XFree(children);
    }
    // Sends what Xlib still buffers and waits until the server has handled it, so that errors from
    // these requests arrive while the display is still open.
    XSync(display, False);
    XCloseDisplay(display);
    return shown_count;
}

}  // namespace

// The server may end meanwhile, as the script that started it stops it, and
// Xlib then ends the process, within XOpenDisplay too, before any handler of
// the display's own can be set. The requests go from a child process, whose
// end is no more than a display that is gone.
int ask_windows_to_close(const std::string& display_name, const CloseOnce& once) {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == -1) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (child == 0) {
        close(ends[0]);
        // It ends with the test program, and at a signal of its own: the
        // test's handlers pass signals on to a cleanup thread it lacks.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
            signal(number, SIG_DFL);
        }
        // The parent may have ended between fork and prctl, and then no death signal would come. A
        // changed parent pid shows this, which is why the pid was taken before the fork.
        if (getppid() != parent) {
            _exit(1);
        }
        // A lost connection ends the child before it writes a count. _exit skips the exit handlers
        // and the stdio buffers copied from the test program, which would otherwise run or be
        // written twice.
        XSetIOErrorHandler([](Display*) -> int { _exit(1); });
        const int count = close_windows_here(display_name, once);
        _exit(write(ends[1], &count, sizeof count) == sizeof count ? 0 : 1);
    }
    // With this copy open, the read below would wait forever for a child that ended without
    // writing. With it closed, the read returns 0 bytes and the result is 0.
    close(ends[1]);
    int count = 0;
    const bool told = read(ends[0], &count, sizeof count) == sizeof count;
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return told ? count : 0;
}

XServer::XServer() {
    std::array<int, 2> pipe_fds{};
    if (pipe2(pipe_fds.data(), O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    // Only the write end goes to Xvfb.
    fcntl(pipe_fds[1], F_SETFD, 0);
    try {
        pid_ = spawn_xvfb(pipe_fds[1]);
        // Leaves Xvfb with the only write end, so that its early death ends the read instead of
        // running into the timeout.
        close(pipe_fds[1]);
        display_ = ":" + read_display_number(pipe_fds[0]);
    } catch (...) {
        close(pipe_fds[0]);
        // The destructor does not run when the constructor throws, so a server that was already
        // started must be stopped here.
        if (pid_ != -1) {
            stop(pid_);
        }
        throw;
    }
    close(pipe_fds[0]);
}

XServer::~XServer() { stop(pid_); }

// Takes the launch by value, since it rewrites the command and the displays; the caller's copy
// stays as it was. The relay must outlive the run, as xtrace listens on its number.
TracedRun run_traced(const XServer& server, Launch launch) {
    const ReservedDisplay relay;
    // The name without its colon makes the path, so ":205" ends in "trace205". The reserved number
    // keeps runs that go on at the same time from sharing a file.
    const std::string trace_path = "/tmp/" TEMP_PREFIX "trace" + relay.name().substr(1);
    std::vector<std::string> command{XTRACE_PATH,
                                     "--nocopyauthentication",
                                     "--display",
                                     server.display(),
                                     "--fakedisplay",
                                     relay.name(),
                                     "--outfile",
                                     trace_path,
                                     "--"};
    command.insert(command.end(), launch.command.begin(), launch.command.end());
    launch.command = command;
    // The program's windows are on the server; it reaches them through the relay.
    launch.display.reset();
    launch.close_on = server.display();

    TracedRun traced{run(launch), {}};
    const std::string trace = read_file(trace_path);
    // Removed before the parse, which throws when the trace shows no connection, as for a program
    // that ended before it reached the display.
    unlink(trace_path.c_str());
    traced.top_level_windows = top_level_windows(trace);
    return traced;
}

}  // namespace gametest
