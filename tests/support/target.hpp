// What this build's target lacks, as the lacks field of its row
// (targets/NAME/target.txt) names it: each case that needs it skips itself there.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace gametest {

enum class Lack : std::uint8_t {
    StandardStreams,  // standard-streams: the program has none of its own, as a page has none
    X11Window,        // x11-window: its window is no X11 window of the tests' display
    DeviceBuffering,  // device-buffering: its C runtime writes to a device unbuffered, out of stdbuf's reach
    DriverReport,     // driver-report: it cannot tell that the display's OpenGL driver did not load
};

// Why a case that needs these does not apply, naming the first the target
// lacks; empty where the target has them all.
std::string lacking(std::initializer_list<Lack> needed);

}  // namespace gametest
