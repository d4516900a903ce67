// The base of a row in a table of test cases: its name, which GoogleTest
// shows for the row (PrintTo) and puts in the test's name
// (testing::PrintToStringParamName()).
#pragma once

#include <ostream>

namespace gametest {

// A friend of a template, so that it is found through the row and is no
// function of the test file's own that tools could take for unused.
template <typename Row>
struct NamedRow {
    const char* name;

    friend void PrintTo(const Row& row, std::ostream* stream) { *stream << row.name; }
};

}  // namespace gametest
