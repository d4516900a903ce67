// The other tests run the program and expect it to end by itself. This one
// runs before them, and when the program does not end they are not run: the
// table waits for it once, not once per case.

#include <gtest/gtest.h>

#include "support/process.hpp"
#include "support/x_server.hpp"

namespace apptest {
namespace {

TEST(Program, EndsByItself) {
    const XServer server;
    const Launch launch = app_launch(server.display());

    if (run(launch).timed_out) {
        FAIL() << "the program did not end within " << table_bound.count()
               << " s; these tests describe the starter, which opens its window, writes its line and exits: "
                  "change them with the program (a frame loop keeps it running)";
    }
}

}  // namespace
}  // namespace apptest
