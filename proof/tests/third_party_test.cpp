// Libraries added from their sources (add_third_party): a warning in their
// code or headers never stops a build with warnings as errors, and the
// install holds their notices and nothing else of theirs, whatever install
// rules of their own they bring.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "copied_project.hpp"
#include "support/process.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;

// A header of the library NAME whose code the project's -Wshadow warns of.
std::string shadowing_header(const std::string& name) {
    return "static inline int " + name + "_shadowed(int value) {\n    { int value = 2; return value; }\n}\n";
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Replaces the first FROM in the file with TO, which must be there.
void replace_in(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = read_file(path.string());
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path << " has no " << from;
    text.replace(at, from.size(), to);
    std::ofstream(path) << text;
}

TEST_F(CopiedProject, ThirdPartyLibrariesBuildUnderWarningsAsErrorsAndShipOnlyTheirNotices) {
    // One with a CMakeLists.txt that installs its library, header and CMake package.
    const fs::path packed = source_ / "third_party" / "packed";
    write(packed / "CMakeLists.txt",
          "cmake_minimum_required(VERSION 3.25)\n"
          "project(packed C)\n"
          "add_library(packed STATIC packed.c)\n"
          "target_include_directories(packed PUBLIC include)\n"
          "install(TARGETS packed ARCHIVE DESTINATION lib)\n"
          "install(FILES include/packed.h DESTINATION include)\n"
          "install(FILES packed-config.cmake DESTINATION lib/cmake/packed)\n");
    write(packed / "include" / "packed.h", shadowing_header("packed"));
    write(packed / "packed.c", "int packed_unused(void) { int unused; return 0; }\n");
    write(packed / "packed-config.cmake", "\n");
    write(packed / "LICENSE", "packed's notice\n");
    // One with its sources alone.
    const fs::path listed = source_ / "third_party" / "listed";
    write(listed / "listed.h", shadowing_header("listed"));
    write(listed / "listed.c", "int listed_unused(void) { int unused; return 0; }\n");
    write(listed / "COPYING", "listed's notice\n");
    ASSERT_NO_FATAL_FAILURE(replace_in(source_ / "CMakeLists.txt", "add_executable(${PROJECT_NAME} source/app.cpp)\n",
                                       "add_third_party(packed)\n"
                                       "add_third_party(listed SOURCES listed.c)\n"
                                       "add_executable(${PROJECT_NAME} source/app.cpp)\n"
                                       "target_link_libraries(${PROJECT_NAME} PRIVATE packed listed)\n"));
    ASSERT_NO_FATAL_FAILURE(replace_in(source_ / "source" / "app.cpp", "#include <array>\n",
                                       "#include \"listed.h\"\n#include \"packed.h\"\n#include <array>\n"));

    const Outcome configured = configure({"-DWARNINGS_AS_ERRORS=ON", "-DBUILD_TESTING=OFF"});
    ASSERT_EQ(configured.exit_code, 0) << configured.err;
    const Outcome built = build();
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
    Launch install;
    const fs::path tree = scratch_.path() / "tree";
    install.command = {CMAKE_PATH, "--install", build_.string(), "--prefix", tree.string()};
    install.own_bound = tool_bound;
    const Outcome installed = run(install);
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;

    EXPECT_EQ(read_file((tree / "licenses" / "packed.txt").string()), "packed's notice\n");
    EXPECT_EQ(read_file((tree / "licenses" / "listed.txt").string()), "listed's notice\n");
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (entry.path().parent_path() == tree / "licenses") {
            continue;
        }
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find("packed") == std::string::npos && name.find("listed") == std::string::npos &&
                    entry.path().extension() != ".h")
            << fs::relative(entry.path(), tree) << " is the libraries' own, not the game's";
    }
}

}  // namespace
}  // namespace gametest
