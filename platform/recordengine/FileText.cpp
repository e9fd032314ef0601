/*
 * Helpers for the engine's small text files: checking and resolving their names, reading a whole
 * file under a size limit, and splitting its text into lines and blank-separated words.
 * SplitLines, SplitWords and TrimBlanks return views into the text they are given, so that text
 * must outlive their results. Failures are thrown as EEngineError with translated messages.
 */
#include "platform/recordengine/FileText.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/FileDataSet.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace fs = std::filesystem;

void CheckFileName(const std::string& Name, const std::string& What) {
  const size_t Nul = Name.find('\0');
  if (Nul != std::string::npos)
    throw EEngineError(Tr("The %1 name \"%2\" is followed by a NUL character, which a file name cannot hold",
                          {What, std::string_view(Name).substr(0, Nul)}));
}

std::string ResolvePath(const std::string& Name, const std::string& Base) {
  const fs::path P(Name);
  // lexically_normal works on the text alone: Base "/data" with Name "../x.txt" gives "/x.txt",
  // and links are not followed.
  if (P.is_absolute()) return P.lexically_normal().string();
  return (fs::path(Base) / P).lexically_normal().string();
}

std::string CurrentFolder() {
  std::error_code Ec;
  fs::path P = fs::current_path(Ec);
  if (Ec) throw EEngineError(Tr("The current folder cannot be read: %1", {Ec.message()}));
  return P.string();
}

std::string FolderOf(const std::string& Path) { return fs::path(Path).parent_path().string(); }

std::string ReadTextFile(const std::string& Path, const std::string& What, size_t MaxBytes) {
  std::error_code Ec;
  // An error from is_directory counts as not a folder; the open below then reports it.
  if (fs::is_directory(Path, Ec)) throw EEngineError(Tr("The %1 %2 is a folder, not a file", {What, Path}));
  std::ifstream In(Path, std::ios::binary);
  if (!In) {
    // errno is saved at once, before Tr can change it.
    const int Err = errno;
    throw EEngineError(Tr("The %1 %2 cannot be opened: %3", {What, Path, Err ? std::strerror(Err) : Tr("unknown error")}));
  }
  std::string Text;
  char Buf[65536];
  // read fails on a last partial chunk, so gcount catches its tail; the size is checked per chunk,
  // so at most MaxBytes plus one chunk is held.
  while (In.read(Buf, sizeof Buf) || In.gcount() > 0) {
    Text.append(Buf, static_cast<size_t>(In.gcount()));
    if (Text.size() > MaxBytes)
      throw EEngineError(Tr("The %1 %2 is larger than %3 bytes; it cannot be a %1", {What, Path, std::to_string(MaxBytes)}));
  }
  if (In.bad()) throw EEngineError(Tr("The %1 %2 cannot be read", {What, Path}));
  return Text;
}

std::vector<std::string_view> SplitLines(std::string_view Text) {
  if (Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  std::vector<std::string_view> Lines;
  while (!Text.empty()) {
    const size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Lines.push_back(Line);
    // Text ending in a line end gives no empty last line: "a\nb\n" splits into "a" and "b".
    if (End == std::string_view::npos) break;
    Text.remove_prefix(End + 1);
  }
  return Lines;
}

static bool IsBlankChar(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\v' || C == '\f'; }

std::vector<std::string_view> SplitWords(std::string_view Line) {
  std::vector<std::string_view> Words;
  size_t I = 0;
  while (I < Line.size()) {
    while (I < Line.size() && IsBlankChar(Line[I])) ++I;
    const size_t Start = I;
    while (I < Line.size() && !IsBlankChar(Line[I])) ++I;
    if (I > Start) Words.push_back(Line.substr(Start, I - Start));
  }
  return Words;
}

std::string_view TrimBlanks(std::string_view S) {
  while (!S.empty() && IsBlankChar(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlankChar(S.back())) S.remove_suffix(1);
  return S;
}

bool ParseWholeNumber(std::string_view S, int Max, int& Value) {
  if (S.empty()) return false;
  long long V = 0;
  for (char C : S) {
    if (C < '0' || C > '9') return false;
    V = V * 10 + (C - '0');
    // Checked after each digit, so V never exceeds Max times 10 plus 9 and cannot overflow; "007"
    // gives 7.
    if (V > Max) return false;
  }
  Value = static_cast<int>(V);
  return true;
}

}  // namespace qf
