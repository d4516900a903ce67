// On a Wayland desktop the program's window is a native Wayland window, not
// one of XWayland's. These tests open the seal of the child's environment
// on purpose.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/process.hpp"
#include "support/program_checks.hpp"
#include "support/weston.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

// What the compositor saw of the program's one toplevel window.
struct Toplevel {
    int titled = 0;      // set_title requests, whatever the title
    std::string object;  // its id, the same on the client's side
};

// Reads the client that gave a toplevel its title out of the compositor's
// protocol log, and follows that client's toplevel.
Toplevel toplevel_titled(const std::string& log) {
    Toplevel seen;
    std::smatch match;
    const std::regex title(R"(client (0x[0-9a-f]+) rq (xdg_toplevel@\d+)\.set_title\()");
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
        seen.titled += line.compare(at + request.size(), 10, "set_title(") == 0 ? 1 : 0;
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

TEST_F(Wayland, WindowOpensThroughTheCompositor) {
    const XServer server;
    const Weston weston(server);
    // A Wayland desktop with an X server beside it, as XWayland would be: the window must still be Wayland's.
    Launch launch = game_launch(server.display());
    launch.environment = {"XDG_RUNTIME_DIR=" + weston.runtime_directory(), "WAYLAND_DISPLAY=" + Weston::socket(),
                          "XDG_SESSION_TYPE=wayland", "WAYLAND_DEBUG=client"};

    const Outcome outcome = run(launch);

    // Standard error holds the protocol trace that WAYLAND_DEBUG asks for.
    expect_ended_cleanly(outcome, 0);
    const Toplevel seen = toplevel_titled(weston.log());
    EXPECT_EQ(seen.titled, 1) << weston.log();
    // GLFW ends its connection without sending its last requests, so only the program's own
    // protocol trace shows that it closed the window; the compositor sees it disconnect.
    EXPECT_TRUE(!seen.object.empty() && outcome.err.find("-> " + seen.object + ".destroy()") != std::string::npos)
        << "the program did not destroy its toplevel\n"
        << outcome.err;
}

}  // namespace
}  // namespace gametest
