// The suite's request to close a program's windows (tests/support/x_server.hpp)
// goes to a server that may end at any moment, as the script that started it
// stops it: the test program goes on, wherever the server's end finds it.

#include <gtest/gtest.h>

#include "support/ending_x_server.hpp"
#include "support/x_server.hpp"

namespace gametest {
namespace {

TEST(WindowClose, GoesOnWhenTheServerEndsDuringTheConnection) {
    const EndingServer server;

    EXPECT_EQ(ask_windows_to_close(server.display()), 0);
    EXPECT_TRUE(server.reached());
}

}  // namespace
}  // namespace gametest
