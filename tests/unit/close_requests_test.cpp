// An example of the game's own unit tests: os::CloseRequests, which
// the frame loop keeps while it runs, takes a first Ctrl+C as a request to
// close and lets a second end the process.

#include <gtest/gtest.h>

#include <csignal>

#include "os.hpp"

namespace {

struct sigaction interrupt_action() {
    struct sigaction action{};
    sigaction(SIGINT, nullptr, &action);
    return action;
}

TEST(CloseRequests, TakeTheFirstInterruptAsARequestAndGiveTheSignalBack) {
    const struct sigaction before = interrupt_action();
    {
        const os::CloseRequests requests;
        EXPECT_FALSE(os::CloseRequests::made());
        std::raise(SIGINT);
        EXPECT_TRUE(os::CloseRequests::made());
    }
    EXPECT_EQ(interrupt_action().sa_handler, before.sa_handler);
}

TEST(CloseRequests, LetASecondInterruptEndTheProcess) {
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_DFL);
            const os::CloseRequests requests;
            std::raise(SIGINT);
            std::raise(SIGINT);
        },
        testing::KilledBySignal(SIGINT), "");
}

}  // namespace
