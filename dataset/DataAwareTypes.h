// String types under their own names, as the components publish them: a field name of a bound
// control, the engine's access file and the engine's schema file. They are plain UTF-8 strings;
// the names only tell a reader (and a property editor) what a string holds.
#pragma once

#include <string>

using TQorFileDbControlFieldStr = std::string;
using TQorFileDbFileStr = std::string;
using TQorFileDbSchemaFileStr = std::string;
