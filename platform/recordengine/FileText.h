// Reading the engine's small text files (schema, access file) and resolving their names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Throws EEngineError when Name holds a NUL character: the system would open the file named by
// the text before it. The message shows that text only ("What" says which file it is).
void CheckFileName(const std::string& Name, const std::string& What);
// Name made absolute against Base (a folder); an absolute Name is kept.
std::string ResolvePath(const std::string& Name, const std::string& Base);
std::string CurrentFolder();
std::string FolderOf(const std::string& Path);
// The whole file. Throws EEngineError naming the file ("What" says which file it is) when it is
// missing, unreadable or larger than MaxBytes.
std::string ReadTextFile(const std::string& Path, const std::string& What, size_t MaxBytes = 1 << 20);
// Lines without their line ends; a UTF-8 byte-order mark at the start is dropped.
std::vector<std::string_view> SplitLines(std::string_view Text);
// The blank-separated words of a line.
std::vector<std::string_view> SplitWords(std::string_view Line);
std::string_view TrimBlanks(std::string_view S);
// Decimal digits only, at most Max; false for anything else (signs, blanks, overflow).
bool ParseWholeNumber(std::string_view S, int Max, int& Value);

}  // namespace qf
