// On a Wayland desktop the program's window is a native Wayland window, not
// one of XWayland's; with no desktop at all it still ends cleanly. These
// tests open the seal of the child's environment on purpose, here alone.

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "placeholder.hpp"
#include "support/process.hpp"
#include "support/weston.hpp"
#include "support/x_server.hpp"

namespace apptest {
namespace {

const std::string console_line = placeholder::console_line + "\n";
const std::string set_title = "set_title(\"" + placeholder::window_title + "\")";
const std::string window_size =
    "(" + std::to_string(placeholder::window_width) + ", " + std::to_string(placeholder::window_height) + ")";

// What the compositor saw of the program's one toplevel window.
struct Toplevel {
    int titled = 0;                 // set_title requests with the placeholder's title
    bool min_size_matches = false;  // raylib's window is not resizable: its size is its least and its most
    bool max_size_matches = false;
    std::string object;  // its id, the same on the client's side
};

// The text as a regular expression that matches it alone.
std::string literal(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// Reads the client that gave a toplevel the placeholder's title out of the
// compositor's protocol log, and follows that client's toplevel.
Toplevel toplevel_titled(const std::string& log) {
    Toplevel seen;
    std::smatch match;
    const std::regex title(R"(client (0x[0-9a-f]+) rq (xdg_toplevel@\d+)\.)" + literal(set_title));
    if (!std::regex_search(log, match, title)) {
        return seen;
    }
    seen.object = match[2];
    const std::string request = "client " + match[1].str() + " rq " + seen.object + ".";
    for (const std::string& line : lines_of(log)) {
        const std::size_t at = line.find(request);
        if (at == std::string::npos) {
            continue;
        }
        const std::string call = line.substr(at + request.size());
        seen.titled += call == set_title ? 1 : 0;
        seen.min_size_matches = seen.min_size_matches || call == "set_min_size" + window_size;
        seen.max_size_matches = seen.max_size_matches || call == "set_max_size" + window_size;
    }
    return seen;
}

class Wayland : public testing::Test {
protected:
    void SetUp() override {
        if (TEST_WAYLAND == 0) {
            GTEST_SKIP() << "configure with -DTEST_WAYLAND=ON and a raylib whose GLFW has Wayland to run these";
        }
    }
};

TEST_F(Wayland, PlaceholderWindowOpensThroughTheCompositor) {
    const XServer server;
    const Weston weston(server);
    // A Wayland desktop with an X server beside it, as XWayland would be: the window must still be Wayland's.
    Launch launch = app_launch(server.display());
    launch.environment = {"XDG_RUNTIME_DIR=" + weston.runtime_directory(), "WAYLAND_DISPLAY=" + Weston::socket(),
                          "XDG_SESSION_TYPE=wayland", "WAYLAND_DEBUG=client"};

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out);
    EXPECT_FALSE(outcome.signal.has_value());
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, console_line);
    const Toplevel seen = toplevel_titled(weston.log());
    EXPECT_EQ(seen.titled, 1) << weston.log();
    EXPECT_TRUE(seen.min_size_matches && seen.max_size_matches) << weston.log();
    // GLFW ends its connection without sending its last requests, so only the program's own
    // protocol trace shows that it closed the window; the compositor sees it disconnect.
    EXPECT_TRUE(!seen.object.empty() && outcome.err.find("-> " + seen.object + ".destroy()") != std::string::npos)
        << "the program did not destroy its toplevel\n"
        << outcome.err;
}

TEST_F(Wayland, NoCompositorAndNoXServerEndWithStatusOneAfterTheLine) {
    const TempDirectory empty_runtime_directory;
    Launch launch = app_launch(std::nullopt);
    launch.environment = {"XDG_RUNTIME_DIR=" + empty_runtime_directory.path().string(), "WAYLAND_DISPLAY=wayland-test",
                          "XDG_SESSION_TYPE=wayland"};

    const Outcome outcome = run(launch);

    EXPECT_FALSE(outcome.timed_out);
    EXPECT_FALSE(outcome.signal.has_value()) << "signal " << outcome.signal.value_or(0);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, console_line);
    EXPECT_NE(outcome.err.find("Error: The window could not be opened"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace apptest
