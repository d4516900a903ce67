// A private X server for one test, and a way to watch what a program asks of it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "process.hpp"

namespace gametest {

// Xvfb on a display number it picks itself, so tests never meet the user's display.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    XServer(XServer&&) = delete;
    XServer& operator=(XServer&&) = delete;

    [[nodiscard]] const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Asks each window shown on the display that takes a close request from its
// window manager (WM_DELETE_WINDOW) to close, as a window manager does when
// its close button is pressed. Windows that do not take one are left alone.
// Once the windows that `once` names are there. Returns how many windows
// with a class are shown.
int ask_windows_to_close(const std::string& display, const CloseOnce& once = {});

// A top-level window as the X protocol between a program and its server shows it.
struct TracedWindow {
    std::string id;
    bool input_output = false;  // false for the invisible input-only helpers
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Where the program draws: the window itself, or its child window when
    // the program draws the frame around it itself, as a launcher may.
    int client_width = 0;
    int client_height = 0;
    std::string title;       // from WM_NAME
    std::string wm_class;    // from WM_CLASS: instance and class name, each ended by a NUL
    bool mapped = false;     // a MapWindow request followed its creation
    bool destroyed = false;  // a DestroyWindow request followed its creation

    // Shown on the screen: mapped, with output, and not wholly off screen.
    [[nodiscard]] bool visible() const { return input_output && mapped && x + width > 0 && y + height > 0; }
};

struct TracedRun {
    Outcome outcome;
    std::vector<TracedWindow> top_level_windows;
};

// Runs the launch with xtrace relaying its X connection to the server, and
// reads the top-level windows it created from the recorded requests.
TracedRun run_traced(const XServer& server, Launch launch);

}  // namespace gametest
