// The demo's main form definition, built into the program from MainForm.txt.
#pragma once

#include <string>

const std::string& MainFormDefinition();
