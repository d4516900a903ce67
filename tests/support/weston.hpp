// A private Wayland compositor for one test: Debian's weston with its x11
// backend, drawing into the test's own X server, in a runtime directory of
// its own. Its log records the Wayland protocol of every client.
#pragma once

#include <sys/types.h>

#include <string>

#include "process.hpp"
#include "x_server.hpp"

namespace gametest {

class Weston {
public:
    explicit Weston(const XServer& server);
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;
    Weston(Weston&&) = delete;
    Weston& operator=(Weston&&) = delete;

    // What a client sets to reach it: XDG_RUNTIME_DIR and WAYLAND_DISPLAY.
    [[nodiscard]] std::string runtime_directory() const { return runtime_directory_.path().string(); }
    [[nodiscard]] static std::string socket() { return "wayland-test"; }

    // The compositor's log so far, with a line per request and event of each client.
    [[nodiscard]] std::string log() const;

private:
    TempDirectory runtime_directory_;
    pid_t pid_ = -1;
};

}  // namespace gametest
