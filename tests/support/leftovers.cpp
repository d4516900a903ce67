#include "leftovers.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace gametest::leftovers {
namespace {

struct Noted {
    std::mutex mutex;
    std::vector<pid_t> groups;
    std::vector<std::string> paths;
};

// The write end of the pipe on which the handler passes a signal on.
int signal_pipe = -1;

// Whether a process of the group still runs; one that has ended but not
// been waited for yet (a zombie) does not count.
bool group_running(pid_t group) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // pid (name) state ppid pgrp ...: the name may hold anything but the last ')'.
        std::istringstream fields(text.substr(text.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        pid_t process_group = 0;
        if (fields >> state >> parent >> process_group && process_group == group && state != 'Z') {
            return true;
        }
    }
    return false;
}

[[noreturn]] void clean_up_on_signal(Noted& noted, int read_end) {
    unsigned char number = 0;
    while (read(read_end, &number, 1) != 1) {
    }
    // Held to the end, so that the test makes nothing new meanwhile.
    noted.mutex.lock();
    // Asked first, so that a script removes what it made itself; then made to.
    for (const pid_t group : noted.groups) {
        kill(-group, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline &&
           std::any_of(noted.groups.begin(), noted.groups.end(), group_running)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const pid_t group : noted.groups) {
        kill(-group, SIGKILL);
    }
    // A copy into a folder that goes meanwhile may still put a file there.
    for (int pass = 0; pass < 20; ++pass) {
        std::error_code ignored;
        for (const std::string& path : noted.paths) {
            std::filesystem::remove_all(path, ignored);
        }
        if (std::none_of(noted.paths.begin(), noted.paths.end(),
                         [&ignored](const std::string& path) { return std::filesystem::exists(path, ignored); })) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The signal's own end, as without this cleanup.
    signal(number, SIG_DFL);
    kill(getpid(), number);
    for (;;) {
        pause();
    }
}

// A signal handler may do little more than write to a pipe, so a thread of
// its own waits on the pipe and cleans up outside the handler.
Noted& noted() {
    static Noted* const noted = [] {
        auto* made = new Noted;
        std::array<int, 2> ends{};
        if (pipe(ends.data()) == 0) {
            signal_pipe = ends[1];
            std::thread(clean_up_on_signal, std::ref(*made), ends[0]).detach();
            struct sigaction action{};
            action.sa_handler = [](int number) {
                const auto byte = static_cast<unsigned char>(number);
                static_cast<void>(write(signal_pipe, &byte, 1));
            };
            sigemptyset(&action.sa_mask);
            // A signal that the program was started to ignore stays ignored.
            for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
                struct sigaction before{};
                if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
                    sigaction(number, &action, nullptr);
                }
            }
        }
        return made;
    }();
    return *noted;
}

template <typename Item>
Item add(std::vector<Item> Noted::* items, const std::function<Item()>& make) {
    Noted& all = noted();
    const std::lock_guard<std::mutex> lock(all.mutex);
    (all.*items).push_back(make());
    return (all.*items).back();
}

template <typename Item>
void remove(std::vector<Item> Noted::* items, const Item& item) {
    Noted& all = noted();
    const std::lock_guard<std::mutex> lock(all.mutex);
    auto& list = all.*items;
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

std::string add_path(const std::function<std::string()>& make) { return add(&Noted::paths, make); }
pid_t add_group(const std::function<pid_t()>& start) { return add(&Noted::groups, start); }
void remove_path(const std::string& path) { remove(&Noted::paths, path); }
void remove_group(pid_t group) { remove(&Noted::groups, group); }

}  // namespace gametest::leftovers
