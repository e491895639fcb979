#pragma once

#include <vector>

namespace kovantu::app {

// A column of the in-memory copies of the settings row and of the signed-in employee.
// Text columns are cut to their width in CP949 bytes, as every reader expects.
struct SessionColumn {
    enum Kind { Text, Integer, Binary };
    const char *name; // upper case
    Kind kind;
    int width; // CP949 bytes, for Text
};

const std::vector<SessionColumn> &infoColumns();
const std::vector<SessionColumn> &employeeColumns();

} // namespace kovantu::app
