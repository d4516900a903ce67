// raylib's DRM build for arm64 (the drm target), where its cross compiler
// and arm64 libraries are installed (scripts/setup.sh --drm): it
// builds again once raylib is configured again, as a changed option makes
// it, and stays a DRM build with no GLFW.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "copied_project.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

TEST_F(CopiedProject, DrmBuildStaysOneWhenRaylibIsConfiguredAgain) {
    if (access("/usr/bin/aarch64-linux-gnu-g++", X_OK) != 0 || !fs::exists("/usr/include/gbm.h") ||
        !fs::exists("/usr/lib/aarch64-linux-gnu/libgbm.so")) {
        GTEST_SKIP() << "the DRM build's packages are not installed (scripts/setup.sh --drm)";
    }
    if (!fs::exists(source_ / "targets/drm")) {
        GTEST_SKIP() << "the project has no drm target";
    }
    const std::string toolchain = "-DCMAKE_TOOLCHAIN_FILE=" + (source_ / "targets/arm64/toolchain.cmake").string();
    for (const char* build_type : {"Release", "MinSizeRel"}) {
        SCOPED_TRACE(build_type);
        const Outcome configured = configure(
            {toolchain, "-DGAME_TARGET=drm", "-DBUILD_TESTING=OFF", std::string("-DRAYLIB_BUILD_TYPE=") + build_type});
        ASSERT_EQ(configured.exit_code, 0) << configured.err;
        EXPECT_NE(configured.out.find("with no GLFW (DRM)"), std::string::npos) << configured.out;

        const Outcome built = build();

        ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
        const std::string raylib_configure =
            read_file((build_ / "_deps/raylib/log/raylib_build-configure.log").string());
        EXPECT_NE(raylib_configure.find("PLATFORM=PLATFORM_DRM"), std::string::npos) << raylib_configure;
    }
}

}  // namespace
}  // namespace gametest
