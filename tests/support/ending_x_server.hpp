// An X server on a display number of its own that answers each client's
// handshake and ends the connection at the client's first request, as a
// server stopped under a client does; and that tells whether any reached it.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace gametest {

class EndingServer {
public:
    EndingServer();
    ~EndingServer();
    EndingServer(const EndingServer&) = delete;
    EndingServer& operator=(const EndingServer&) = delete;
    EndingServer(EndingServer&&) = delete;
    EndingServer& operator=(EndingServer&&) = delete;

    [[nodiscard]] std::string display() const { return ":" + std::to_string(number_); }
    [[nodiscard]] bool reached() const { return reached_; }

private:
    void serve();

    int fd_;
    int number_ = 0;
    std::atomic<bool> reached_{false};
    std::thread serving_;
};

}  // namespace gametest
