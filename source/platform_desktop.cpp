// Where a desktop program finds its assets, on Linux and Windows alike.

#include <system_error>

#include "platform.hpp"

namespace platform {

void use_resources_beside_program() {
    const std::filesystem::path directory = program_file().parent_path();
    std::error_code ignored;
    if (!directory.empty() && std::filesystem::is_directory(directory / "resources", ignored)) {
        std::filesystem::current_path(directory, ignored);
    }
}

}  // namespace platform
