// String types under their own names, as the components publish them: a field name of a bound
// control, the engine's access file and the engine's schema file. They are plain UTF-8 strings;
// the names only tell a reader (and a property editor) what a string holds.
#pragma once

#include <string>

namespace qf {

// The name of the field a bound control shows (DataField).
using TQorFileDbControlFieldStr = std::string;
// The path of the engine's access file (AccessFile).
using TQorFileDbFileStr = std::string;
// The path of the engine's schema file (SchemaFileName).
using TQorFileDbSchemaFileStr = std::string;

}  // namespace qf
