// scripts/with-xvfb.sh, where scripts/run.sh runs the program when there is
// no display: the program meets the private X server alone, whatever of the
// user's desktop is left in the environment, and says nothing about it. And
// scripts/close-windows.py, which closes a window nobody sees there.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "support/looping_game.hpp"
#include "support/named_row.hpp"
#include "support/process.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

// A socket where the user's Wayland compositor would listen; it never answers.
class FakeCompositor {
public:
    explicit FakeCompositor(const std::filesystem::path& runtime_directory)
        : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        if (fd_ == -1) {
            throw std::system_error(errno, std::generic_category(), "socket");
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (runtime_directory / "wayland-0").string();
        path.copy(static_cast<char*>(address.sun_path), sizeof(address.sun_path) - 1);
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd_, 8) != 0) {
            const int error = errno;
            close(fd_);
            throw std::system_error(error, std::generic_category(), "bind " + path);
        }
    }
    ~FakeCompositor() { close(fd_); }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;
    FakeCompositor(FakeCompositor&&) = delete;
    FakeCompositor& operator=(FakeCompositor&&) = delete;

    [[nodiscard]] bool was_reached() const {
        const int client = accept(fd_, nullptr, nullptr);
        if (client == -1) {
            return false;
        }
        close(client);
        return true;
    }

private:
    int fd_;
};

struct Desktop : NamedRow<Desktop> {
    bool compositor;  // a compositor listens in the runtime directory
    bool runtime_directory_set;
};

class WithXvfb : public testing::TestWithParam<Desktop> {};

TEST_P(WithXvfb, ProgramReachesThePrivateServerAlone) {
    const Desktop& desktop = GetParam();
    const TempDirectory runtime_directory;
    const FakeCompositor compositor(runtime_directory.path());
    Launch launch;
    launch.command = {WITH_XVFB_PATH};
    for (const std::string& word : game_command()) {
        launch.command.push_back(word);
    }
    launch.environment = {"XDG_RUNTIME_DIR=" +
                          (desktop.runtime_directory_set ? runtime_directory.path().string() : "")};
    if (desktop.compositor) {
        launch.environment.insert(launch.environment.end(), {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"});
    }

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << "the program hung, waiting on the desktop's compositor";
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_FALSE(compositor.was_reached()) << "the program went to the desktop's compositor";
    for (const std::string& line : lines_of(outcome.err)) {
        EXPECT_EQ(line.find("XDG_RUNTIME_DIR"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WithXvfb,
                         testing::Values(Desktop{{"WaylandCompositor"}, true, true},
                                         Desktop{{"NoRuntimeDirectory"}, false, false}),
                         testing::PrintToStringParamName());

// Ctrl+C in the terminal, or a SIGTERM, reaches its whole foreground process
// group: the game takes it as a close request, and the private server and
// the script must outlive it.
struct CloseSignal : NamedRow<CloseSignal> {
    int number;
};

class WithXvfbSignalled : public testing::TestWithParam<CloseSignal> {};

TEST_P(WithXvfbSignalled, TheProgramClosesByItself) {
    const TempDirectory directory;
    Launch launch = looping_game_launch(LOOPING_GAME_PATH, directory, false);
    launch.command.insert(launch.command.begin(), WITH_XVFB_PATH);
    launch.signals = {GetParam().number};

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << "the game did not end: " << outcome.stalled;
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, looping_game_line + "\n");
    EXPECT_EQ(outcome.err.find("X connection"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, WithXvfbSignalled,
                         testing::Values(CloseSignal{{"Interrupt"}, SIGINT}, CloseSignal{{"Terminate"}, SIGTERM}),
                         testing::PrintToStringParamName());

// Under the private Xvfb, as scripts/valgrind.sh runs memcheck: a game's
// window is closed as its close button would close it, a Ctrl+C is the
// command's own, and the command's status is the run's, memcheck's 99 too.
struct Closing : NamedRow<Closing> {
    std::vector<std::string> command;  // empty: the looping game
    std::vector<int> signals;
    int exit_code;
};

class CloseWindows : public testing::TestWithParam<Closing> {};

TEST_P(CloseWindows, ClosesTheWindowLeftOpenAndEndsWithTheCommandsStatus) {
    const Closing& closing = GetParam();
    const TempDirectory directory;
    Launch launch = looping_game_launch(LOOPING_GAME_PATH, directory, false);
    if (!closing.command.empty()) {
        launch.command = closing.command;
    }
    launch.command.insert(launch.command.begin(), {WITH_XVFB_PATH, CLOSE_WINDOWS_PATH});
    launch.signals = closing.signals;
    // The run's own requests go to a display of their own, so that the script alone closes the game.
    const XServer elsewhere;
    launch.close_on = elsewhere.display();

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out) << "the window was left open";
    EXPECT_EQ(outcome.exit_code, closing.exit_code) << outcome.err;
    if (closing.command.empty()) {
        EXPECT_EQ(outcome.out, looping_game_line + "\n") << outcome.err;
    }
    EXPECT_EQ(outcome.err.find("Traceback"), std::string::npos) << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, CloseWindows,
                         testing::Values(Closing{{"AGame"}, {}, {}, 0}, Closing{{"AGameOnCtrlC"}, {}, {SIGINT}, 0},
                                         Closing{{"AStatus"}, {"bash", "-c", "exit 99"}, {}, 99},
                                         Closing{{"ASignal"}, {"bash", "-c", "kill -TERM $$"}, {}, 143}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace gametest
