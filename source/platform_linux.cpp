// What only Linux can tell of itself, of platform.hpp's functions.

#include <fstream>
#include <string>

#include "platform.hpp"

namespace platform {

bool opengl_driver_missing() {
    std::ifstream maps("/proc/self/maps");
    bool mesa = false;
    for (std::string line; std::getline(maps, line);) {
        // Mesa's drivers: NAME_dri.so, or from Mesa 24.2 on libgallium-VERSION.so behind them.
        if (line.find("_dri.so") != std::string::npos || line.find("/libgallium") != std::string::npos) {
            return false;
        }
        mesa = mesa || line.find("/libGLX_mesa.so") != std::string::npos;
    }
    return mesa;
}

}  // namespace platform
