#include <fstream>
#include <iterator>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"

namespace {

// Offset of the first byte that does not start a well-formed UTF-8 sequence (overlong forms,
// surrogates and values above U+10FFFF are refused), or npos.
size_t FindInvalidUtf8(std::string_view S) {
  size_t I = 0;
  while (I < S.size()) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    if (C < 0x80) {
      ++I;
      continue;
    }
    int Len;
    unsigned char Lo = 0x80, Hi = 0xBF;  // allowed range of the second byte
    if (C >= 0xC2 && C <= 0xDF) {
      Len = 2;
    } else if (C >= 0xE0 && C <= 0xEF) {
      Len = 3;
      if (C == 0xE0) Lo = 0xA0;
      if (C == 0xED) Hi = 0x9F;
    } else if (C >= 0xF0 && C <= 0xF4) {
      Len = 4;
      if (C == 0xF0) Lo = 0x90;
      if (C == 0xF4) Hi = 0x8F;
    } else {
      return I;
    }
    if (I + Len > S.size()) return I;
    for (int K = 1; K < Len; ++K) {
      unsigned char B = static_cast<unsigned char>(S[I + K]);
      if (K == 1 ? (B < Lo || B > Hi) : (B < 0x80 || B > 0xBF)) return I;
    }
    I += Len;
  }
  return std::string_view::npos;
}

// 1-based line of Offset; CRLF, LF and a lone CR each end a line.
int LineAt(std::string_view S, size_t Offset) {
  int Line = 1;
  for (size_t I = 0; I < Offset; ++I)
    if (S[I] == '\n' || (S[I] == '\r' && (I + 1 >= S.size() || S[I + 1] != '\n'))) ++Line;
  return Line;
}

class TCsvParser {
 public:
  TCsvParser(std::string_view Text, const std::string& SourceName) : FText(Text), FSource(SourceName) {}

  TTableData Parse() {
    if (FText.starts_with("\xEF\xBB\xBF")) FPos = 3;
    if (size_t Bad = FindInvalidUtf8(FText); Bad != std::string_view::npos)
      Fail(LineAt(FText, Bad), "the text is not valid UTF-8");
    TTableData Data;
    bool HaveHeader = false;
    std::vector<std::string> Record;
    while (FPos < FText.size()) {
      if (AtLineEnd()) {  // empty line
        SkipLineEnd();
        continue;
      }
      int RecordLine = FLine;
      ReadRecord(Record);
      if (!HaveHeader) {
        Data.FieldNames = std::move(Record);
        HaveHeader = true;
      } else {
        if (Record.size() != Data.FieldNames.size())
          Fail(RecordLine, "the record has " + std::to_string(Record.size()) + " fields, the header has " +
                               std::to_string(Data.FieldNames.size()));
        Data.Rows.push_back(std::move(Record));
      }
      Record.clear();
    }
    if (!HaveHeader)
      throw EDesktopDbError(FSource + ": the file is empty; its first line must name the fields");
    return Data;
  }

 private:
  [[noreturn]] void Fail(int Line, const std::string& What) const {
    throw EDesktopDbError(FSource + ":" + std::to_string(Line) + ": " + What);
  }

  bool AtLineEnd() const { return FText[FPos] == '\n' || FText[FPos] == '\r'; }

  void SkipLineEnd() {
    if (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ++FPos;
    ++FPos;
    ++FLine;
  }

  // Reads fields up to the end of the line (or of the text) and consumes the line end.
  void ReadRecord(std::vector<std::string>& Record) {
    for (;;) {
      Record.push_back(FPos < FText.size() && FText[FPos] == '"' ? ReadQuoted() : ReadPlain());
      if (FPos >= FText.size()) return;
      if (FText[FPos] == ',') {
        ++FPos;
        continue;
      }
      SkipLineEnd();
      return;
    }
  }

  std::string ReadPlain() {
    size_t End = FText.find_first_of(",\r\n\"", FPos);
    if (End == std::string_view::npos) End = FText.size();
    if (End < FText.size() && FText[End] == '"')
      Fail(FLine, "a quote inside an unquoted field; quote the whole field and double the quote");
    std::string Field(FText.substr(FPos, End - FPos));
    FPos = End;
    return Field;
  }

  std::string ReadQuoted() {
    int StartLine = FLine;
    std::string Field;
    ++FPos;  // opening quote
    for (;;) {
      size_t End = FText.find('"', FPos);
      if (End == std::string_view::npos) Fail(StartLine, "a quoted field is not closed");
      std::string_view Part = FText.substr(FPos, End - FPos);
      FLine += LineAt(Part, Part.size()) - 1;
      Field.append(Part);
      FPos = End + 1;
      if (FPos < FText.size() && FText[FPos] == '"') {  // doubled quote
        Field.push_back('"');
        ++FPos;
        continue;
      }
      break;
    }
    if (FPos < FText.size() && FText[FPos] != ',' && !AtLineEnd())
      Fail(FLine, "unexpected text after the closing quote of a field");
    return Field;
  }

  std::string_view FText;
  const std::string& FSource;
  size_t FPos = 0;
  int FLine = 1;
};

}  // namespace

TTableData ParseCsv(std::string_view Text, const std::string& SourceName) {
  return TCsvParser(Text, SourceName).Parse();
}

TTableData ReadCsvFile(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw EDesktopDbError("Cannot open the table file " + File.string());
  std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) throw EDesktopDbError("Cannot read the table file " + File.string());
  return ParseCsv(Text, File.string());
}
