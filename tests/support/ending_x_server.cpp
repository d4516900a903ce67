#include "ending_x_server.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace gametest {
namespace {

// Fields in this machine's byte order, which is the one Xlib asks for.
class Bytes {
public:
    template <typename Field>
    Bytes& put(Field value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + sizeof value);
        std::memcpy(&bytes_[at], &value, sizeof value);
        return *this;
    }
    Bytes& pad(std::size_t count) {
        bytes_.resize(bytes_.size() + count);
        return *this;
    }
    [[nodiscard]] const std::vector<char>& bytes() const { return bytes_; }

private:
    std::vector<char> bytes_;
};

// A server's setup with one screen of depth 24 and one visual: all that
// XOpenDisplay takes before its first request.
std::vector<char> server_setup() {
    using U8 = std::uint8_t;
    using U16 = std::uint16_t;
    using U32 = std::uint32_t;
    Bytes body;
    body.put(U32{1}).put(U32{0x200000}).put(U32{0x1fffff}).put(U32{0});  // release, ids' base and mask, motion
    body.put(U16{4}).put(U16{65535}).put(U8{1}).put(U8{1});              // vendor's length, request size, counts
    body.put(U8{0}).put(U8{0}).put(U8{32}).put(U8{32}).put(U8{8}).put(U8{255}).pad(4);
    body.put(std::array<char, 4>{'f', 'a', 'k', 'e'});
    body.put(U8{24}).put(U8{32}).put(U8{32}).pad(5);  // the pixmap format
    body.put(U32{0x100}).put(U32{0x20}).put(U32{0xffffff}).put(U32{0}).put(U32{0});
    body.put(U16{1024}).put(U16{768}).put(U16{300}).put(U16{200}).put(U16{1}).put(U16{1});
    body.put(U32{0x21}).put(U8{0}).put(U8{0}).put(U8{24}).put(U8{1});
    body.put(U8{24}).pad(1).put(U16{1}).pad(4);  // the depth, with its visual
    body.put(U32{0x21}).put(U8{4}).put(U8{8}).put(U16{256}).put(U32{0xff0000}).put(U32{0xff00}).put(U32{0xff}).pad(4);
    Bytes setup;
    setup.put(U8{1}).pad(1).put(U16{11}).put(U16{0}).put(static_cast<U16>(body.bytes().size() / 4));
    std::vector<char> all = setup.bytes();
    all.insert(all.end(), body.bytes().begin(), body.bytes().end());
    return all;
}

}  // namespace

EndingServer::EndingServer() : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ == -1) {
        throw std::system_error(errno, std::generic_category(), "socket");
    }
    // Where Xlib looks first; a bind fails on a number a server has.
    for (number_ = 500; number_ < 1000; ++number_) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number_);
        name.copy(&address.sun_path[1], sizeof(address.sun_path) - 2);
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) == 0 && listen(fd_, 1) == 0) {
            serving_ = std::thread([this] { serve(); });
            return;
        }
    }
    close(fd_);
    throw std::runtime_error("no free X display number between 500 and 999");
}

EndingServer::~EndingServer() {
    shutdown(fd_, SHUT_RDWR);
    serving_.join();
    close(fd_);
}

void EndingServer::serve() {
    const std::vector<char> setup = server_setup();
    for (int client = 0; (client = accept(fd_, nullptr, nullptr)) != -1;) {
        reached_ = true;
        std::array<char, 4096> request{};
        if (read(client, request.data(), request.size()) > 0 &&
            write(client, setup.data(), setup.size()) == static_cast<ssize_t>(setup.size())) {
            static_cast<void>(read(client, request.data(), request.size()));
        }
        close(client);
    }
}

}  // namespace gametest
