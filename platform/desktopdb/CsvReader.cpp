// The CSV reader: a record at a time from a text or a file, through one buffer of bounded size.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/TableData.h"
#include "platform/toolkit/Messages.h"

namespace qf {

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

// Where the bytes come from: all of a text at once, or a file a chunk at a time.
class TCsvSource {
 public:
  virtual ~TCsvSource() = default;
  // Appends up to Max bytes to Buffer; 0 at the end.
  virtual size_t ReadInto(std::string& Buffer, size_t Max) = 0;
  virtual void Rewind() = 0;
};

class TTextSource : public TCsvSource {
 public:
  explicit TTextSource(std::string_view Text) : FText(Text) {}
  size_t ReadInto(std::string& Buffer, size_t Max) override {
    const std::string_view Part = FText.substr(FPos, Max);
    Buffer.append(Part);
    FPos += Part.size();
    return Part.size();
  }
  void Rewind() override { FPos = 0; }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

class TFileSource : public TCsvSource {
 public:
  explicit TFileSource(const std::filesystem::path& File) : FName(File.string()) {
    std::error_code Ec;
    if (std::filesystem::is_directory(File, Ec))
      throw EDesktopDbError(Tr("Cannot open the table file %1: it is a folder, not a file", {FName}));
    FIn.open(File, std::ios::binary);
    if (!FIn) throw EDesktopDbError(Tr("Cannot open the table file %1: %2", {FName, std::strerror(errno)}));
  }
  size_t ReadInto(std::string& Buffer, size_t Max) override {
    const size_t Old = Buffer.size();
    Buffer.resize(Old + Max);
    FIn.read(Buffer.data() + Old, static_cast<std::streamsize>(Max));
    const auto Got = static_cast<size_t>(FIn.gcount());
    Buffer.resize(Old + Got);
    if (FIn.bad()) throw EDesktopDbError(Tr("Cannot read the table file %1", {FName}));
    return Got;
  }
  void Rewind() override {
    FIn.clear();
    FIn.seekg(0);
  }

 private:
  std::string FName;
  std::ifstream FIn;
};

class TCsvReader : public TTableReader {
 public:
  TCsvReader(std::unique_ptr<TCsvSource> Source, std::string SourceName)
      : FSource(std::move(Source)), FName(std::move(SourceName)) {
    Rewind();
    SkipEmptyLines();
    const int HeaderLine = FLine;
    if (!ReadRecord(FFieldNames))
      throw EDesktopDbError(Tr("%1: the file is empty; its first line must name the fields", {FName}));
    // A field is found by its name with letter case ignored: two columns of one name would make
    // the second one unreachable, and rows read into it go to the first.
    std::unordered_map<std::string, size_t> Columns;
    for (size_t I = 0; I < FFieldNames.size(); ++I) {
      const auto [Seen, New] = Columns.emplace(UpperCase(FFieldNames[I]), I);
      if (!New)
        Fail(HeaderLine, "the field name \"" + FFieldNames[I] + "\" in column " + std::to_string(I + 1) +
                             " repeats \"" + FFieldNames[Seen->second] + "\" of column " +
                             std::to_string(Seen->second + 1) +
                             "; field names must differ in more than letter case");
    }
    FFirstRow = FConsumed + FPos;
    FFirstRowLine = FLine;
    FHeaderRead = true;
  }

  bool Next(std::vector<std::string>& Row) override {
    Row.clear();
    SkipEmptyLines();
    const int RecordLine = FLine;
    if (!ReadRecord(Row)) return false;
    if (Row.size() != FFieldNames.size())
      Fail(RecordLine, "the record has " + std::to_string(Row.size()) + " fields, the header has " +
                           std::to_string(FFieldNames.size()));
    return true;
  }

  void Rewind() override {
    FSource->Rewind();
    FBuffer.clear();
    FPos = 0;
    FConsumed = 0;
    FLine = 1;
    FEnd = false;
    if (FHeaderRead) {
      // Past the header again.
      while (FConsumed + FBuffer.size() < FFirstRow && Fill()) {
      }
      FPos = std::min(FFirstRow - FConsumed, FBuffer.size());
      FLine = FFirstRowLine;
      return;
    }
    while (FBuffer.size() < 3 && Fill()) {
    }
    if (std::string_view(FBuffer).starts_with("\xEF\xBB\xBF")) FPos = 3;
  }

 private:
  static constexpr size_t Chunk = 64 * 1024;

  [[noreturn]] void Fail(int Line, const std::string& What) const {
    throw EDesktopDbError(FName + ":" + std::to_string(Line) + ": " + What);
  }

  // Reads more into the buffer, dropping what was consumed; false at the end of the source.
  bool Fill() {
    if (FEnd) return false;
    if (FPos > 0) {
      FBuffer.erase(0, FPos);
      FConsumed += FPos;
      FPos = 0;
    }
    if (FSource->ReadInto(FBuffer, Chunk) == 0) FEnd = true;
    return !FEnd;
  }
  // The byte at the read position, filling as needed; -1 at the end.
  int Peek() {
    if (FPos >= FBuffer.size() && !Fill()) return -1;
    return static_cast<unsigned char>(FBuffer[FPos]);
  }
  void SkipLineEnd() {
    if (Peek() == '\r') {
      ++FPos;
      if (Peek() == '\n') ++FPos;
    } else {
      ++FPos;
    }
    ++FLine;
  }

  // Reads fields up to the end of the line (or of the text) and consumes the line end; empty
  // lines are skipped. False when the source ends before a record.
  void SkipEmptyLines() {
    for (int C; (C = Peek()) == '\r' || C == '\n';) SkipLineEnd();
  }

  bool ReadRecord(std::vector<std::string>& Record) {
    SkipEmptyLines();
    if (Peek() < 0) return false;
    size_t Bytes = 0;
    for (;;) {
      const int FieldLine = FLine;
      CountBytes(Bytes, sizeof(std::string));  // a record of countless empty fields is large too
      std::string Field;
      if (Peek() == '"')
        ReadQuoted(Field, Bytes);
      else
        ReadPlain(Field, Bytes);
      // A NUL character would end the value early wherever it goes next; the first fault in the
      // field is the one named, on its own line.
      const size_t Nul = Field.find('\0');
      if (const size_t Bad = std::min(FindInvalidUtf8(Field), Nul); Bad != std::string::npos) {
        int Line = FieldLine;
        for (size_t I = 0; I < Bad; ++I)
          if (Field[I] == '\n' || (Field[I] == '\r' && (I + 1 >= Field.size() || Field[I + 1] != '\n'))) ++Line;
        if (Bad != Nul) Fail(Line, "the text is not valid UTF-8");
        const size_t Column = Record.size();
        std::string Where = "column " + std::to_string(Column + 1);
        if (!FHeaderRead)
          Fail(Line, Where + " of the header holds a NUL character, which no field name can hold");
        if (Column < FFieldNames.size()) Where += " (" + FFieldNames[Column] + ")";
        Fail(Line, Where + " holds a NUL character, which no field can hold");
      }
      Record.push_back(std::move(Field));
      const int C = Peek();
      if (C < 0) return true;
      if (C == ',') {
        ++FPos;
        continue;
      }
      SkipLineEnd();
      return true;
    }
  }

  void CountBytes(size_t& Bytes, size_t More) const {
    Bytes += More;
    if (Bytes > MaxCsvRecordBytes)
      Fail(FLine, "a record is longer than " + std::to_string(MaxCsvRecordBytes >> 20) +
                      " MB; is a quote left open?");
  }

  void ReadPlain(std::string& Field, size_t& Bytes) {
    for (;;) {
      if (FPos >= FBuffer.size() && !Fill()) return;
      const size_t End = FBuffer.find_first_of(",\r\n\"", FPos);
      const size_t Stop = End == std::string::npos ? FBuffer.size() : End;
      CountBytes(Bytes, Stop - FPos);
      Field.append(FBuffer, FPos, Stop - FPos);
      FPos = Stop;
      if (End == std::string::npos) continue;
      if (FBuffer[End] == '"') Fail(FLine, "a quote inside an unquoted field; quote the whole field and double the quote");
      return;
    }
  }

  void ReadQuoted(std::string& Field, size_t& Bytes) {
    const int StartLine = FLine;
    ++FPos;  // opening quote
    bool AfterCr = false;  // a CR LF pair may fall on both sides of a refill
    for (;;) {
      if (FPos >= FBuffer.size() && !Fill()) Fail(StartLine, "a quoted field is not closed");
      const size_t End = FBuffer.find('"', FPos);
      const size_t Stop = End == std::string::npos ? FBuffer.size() : End;
      for (size_t I = FPos; I < Stop; ++I) {
        if (FBuffer[I] == '\r' || (FBuffer[I] == '\n' && !AfterCr)) ++FLine;
        AfterCr = FBuffer[I] == '\r';
      }
      CountBytes(Bytes, Stop - FPos);
      Field.append(FBuffer, FPos, Stop - FPos);
      FPos = Stop;
      if (End == std::string::npos) continue;
      ++FPos;  // the quote
      AfterCr = false;
      if (Peek() == '"') {  // doubled quote
        Field.push_back('"');
        ++FPos;
        continue;
      }
      break;
    }
    const int C = Peek();
    if (C >= 0 && C != ',' && C != '\r' && C != '\n') Fail(FLine, "unexpected text after the closing quote of a field");
  }

  std::unique_ptr<TCsvSource> FSource;
  std::string FName;
  std::string FBuffer;
  size_t FPos = 0;       // read position in FBuffer
  size_t FConsumed = 0;  // bytes of the source before FBuffer
  bool FEnd = false;
  int FLine = 1;
  size_t FFirstRow = 0;  // where the first row starts in the source
  int FFirstRowLine = 1;
  bool FHeaderRead = false;
};

}  // namespace

std::unique_ptr<TTableReader> OpenCsvFile(const std::filesystem::path& File) {
  CheckNoNulInPath(File);
  return std::make_unique<TCsvReader>(std::make_unique<TFileSource>(File), File.string());
}

TTableData ParseCsv(std::string_view Text, const std::string& SourceName) {
  TCsvReader Reader(std::make_unique<TTextSource>(Text), SourceName);
  TTableData Data{Reader.FieldNames(), {}};
  for (std::vector<std::string> Row; Reader.Next(Row);) Data.Rows.push_back(std::move(Row));
  return Data;
}

TTableData ReadCsvFile(const std::filesystem::path& File) {
  auto Reader = OpenCsvFile(File);
  return ReadAllRows(*Reader);
}

}  // namespace qf
