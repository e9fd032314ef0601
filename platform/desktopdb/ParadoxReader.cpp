// The Paradox reader: the layout checked first (ParadoxLayout.h), then pxlib's own reading of the
// header, which must agree with it; records are read block by block along the checked chain and
// their values decoded through pxlib.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/desktopdb/CodePage.h"
#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/ParadoxFile.h"
#include "platform/desktopdb/ParadoxLayout.h"
#include "platform/desktopdb/TableData.h"
#include "platform/toolkit/Messages.h"

namespace qf {

namespace {

// The last day a date may name: 9999/12/31, in days from 0001/01/01 (day 1).
const long LastParadoxDay = PX_GregorianToSdn(9999, 12, 31) - ParadoxDateBase;
constexpr long MillisecondsPerDayL = 86400000;

// Paradox marks a null value of any fixed-size type by all-zero bytes; a stored zero has its
// sign bit flipped and so is never all zeros.
bool IsNullValue(const char* Data, int Len) {
  for (int I = 0; I < Len; ++I)
    if (Data[I] != 0) return false;
  return true;
}

std::string FormatTime(long Milliseconds) {
  char Buf[32];
  long Seconds = Milliseconds / 1000;
  int N = std::snprintf(Buf, sizeof Buf, "%02ld:%02ld:%02ld", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
  if (Milliseconds % 1000 != 0) std::snprintf(Buf + N, sizeof Buf - N, ".%03ld", Milliseconds % 1000);
  return Buf;
}

std::string FormatParadoxDay(long Day) {
  int Y, M, D;
  PX_SdnToGregorian(Day + ParadoxDateBase, &Y, &M, &D);
  return FormatDate(Y, M, D);
}

// pxlib gives BCD values as "+0001234.5600"; a person reads "1234.56".
std::string TidyDecimal(std::string S) {
  bool Negative = !S.empty() && S[0] == '-';
  if (!S.empty() && (S[0] == '+' || S[0] == '-')) S.erase(0, 1);
  if (S.find('.') != std::string::npos) {
    while (!S.empty() && S.back() == '0') S.pop_back();
    if (!S.empty() && S.back() == '.') S.pop_back();
  }
  size_t Lead = 0;
  while (Lead + 1 < S.size() && S[Lead] == '0' && S[Lead + 1] != '.') ++Lead;
  S.erase(0, Lead);
  if (S.empty() || S == "0") return "0";
  return Negative ? "-" + S : S;
}

std::string HexBytes(const char* Data, int Len) {
  static const char Digits[] = "0123456789ABCDEF";
  std::string S;
  for (int I = 0; I < Len; ++I) {
    unsigned char C = static_cast<unsigned char>(Data[I]);
    S += Digits[C >> 4];
    S += Digits[C & 15];
  }
  return S;
}

struct TFileCloser {
  void operator()(std::FILE* F) const { std::fclose(F); }
};

class TParadoxReader : public TTableReader {
 public:
  explicit TParadoxReader(const std::filesystem::path& File) : FFile(File.string()) {
    std::error_code Ec;
    if (std::filesystem::is_directory(File, Ec)) Fail("it is a folder, not a file");
    if (!std::filesystem::is_regular_file(File, Ec)) Fail("file not found");
    FStream.reset(std::fopen(FFile.c_str(), "rb"));
    if (!FStream) Fail(std::strerror(errno));
    const uint64_t Size = std::filesystem::file_size(File, Ec);
    if (Ec) Fail(Ec.message());
    try {
      FLayout = CheckParadoxLayout(Size, [this](uint64_t Offset, void* Data, size_t Count) {
        return ReadAt(Offset, Data, Count);
      });
    } catch (const EDesktopDbError& E) {
      Fail(E.Message());
    }
    // pxlib reads the same stream; its reading of the header must agree with the checked one.
    pxdoc_t* D = FDoc.Doc();
    if (PX_open_fp(D, FStream.get()) < 0) Fail(FDoc.LastError());
    FDoc.SetFileOpen();
    CheckAgreement();
    for (const TParadoxField& F : FLayout.Fields) FFieldNames.push_back(Text(F.Name, "a field name"));
  }

  bool Next(std::vector<std::string>& Row) override {
    while (FBlock < FLayout.Blocks.size() && FInBlock == FLayout.Blocks[FBlock].Records) {
      ++FBlock;
      FInBlock = 0;
    }
    if (FBlock >= FLayout.Blocks.size()) return false;
    if (FInBlock == 0) {
      // One read per block: at most 32 KB, the only part of the file held at a time.
      const TParadoxBlock& B = FLayout.Blocks[FBlock];
      FBlockData.resize(static_cast<size_t>(B.Records) * static_cast<size_t>(FLayout.RecordSize));
      if (!ReadAt(B.Offset, FBlockData.data(), FBlockData.size()))
        Fail("record " + std::to_string(FRecordNo + 1) + " cannot be read: the file ends before it");
    }
    const char* Value = FBlockData.data() + static_cast<size_t>(FInBlock) * static_cast<size_t>(FLayout.RecordSize);
    ++FInBlock;
    ++FRecordNo;
    Row.clear();
    Row.reserve(FLayout.Fields.size());
    for (const TParadoxField& F : FLayout.Fields) {
      Row.push_back(FieldText(F, Value));
      Value += F.Size;
    }
    return true;
  }

  void Rewind() override {
    FBlock = 0;
    FInBlock = 0;
    FRecordNo = 0;
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    throw EDesktopDbError(Tr("Cannot read the Paradox table %1: %2", {FFile, What}));
  }
  [[noreturn]] void Damaged(const TParadoxField& F, const std::string& What) const {
    Fail("record " + std::to_string(FRecordNo) + " is damaged: field " + F.Name + " " + What);
  }

  bool ReadAt(uint64_t Offset, void* Data, size_t Count) {
    if (Offset > static_cast<uint64_t>(INT64_MAX) || fseeko(FStream.get(), static_cast<off_t>(Offset), SEEK_SET) != 0)
      return false;
    return std::fread(Data, 1, Count, FStream.get()) == Count;
  }

  void CheckAgreement() {
    pxdoc_t* D = FDoc.Doc();
    const pxfield_t* Fields = PX_get_fields(D);
    bool Same = Fields != nullptr && PX_get_num_fields(D) == static_cast<int>(FLayout.Fields.size()) &&
                PX_get_recordsize(D) == FLayout.RecordSize &&
                PX_get_num_records(D) == static_cast<int>(FLayout.RecordCount);
    for (size_t I = 0; Same && I < FLayout.Fields.size(); ++I) {
      const TParadoxField& F = FLayout.Fields[I];
      Same = Fields[I].px_ftype == F.Type && Fields[I].px_flen == F.Size &&
             (F.Type != ptBcd || Fields[I].px_fdc == F.Decimals) && Fields[I].px_fname != nullptr &&
             F.Name == Fields[I].px_fname;
    }
    if (!Same) Fail("its header can be read in two ways; the file is damaged");
  }

  // Alpha bytes in the table's code page to UTF-8; plain ASCII needs no conversion.
  std::string Text(std::string_view In, const std::string& Where) {
    bool Ascii = true;
    for (char C : In) Ascii = Ascii && static_cast<unsigned char>(C) < 0x80;
    if (Ascii) return std::string(In);
    if (!FConverter) {
      try {
        FConverter = std::make_unique<TCodePageConverter>(CodePageCharset(FLayout.CodePage), "UTF-8");
      } catch (const EDesktopDbError& E) {
        Fail(E.Message());
      }
    }
    std::string Out;
    if (!FConverter->Convert(In, Out))
      Fail(Where + " is not valid text in code page " + CodePageCharset(FLayout.CodePage));
    return Out;
  }

  std::string FieldText(const TParadoxField& F, const char* Data) {
    pxdoc_t* D = FDoc.Doc();
    const int Len = F.Size;
    char* Bytes = const_cast<char*>(Data);  // pxlib's getters take non-const pointers and only read
    if (F.Type == ptAlpha) {
      size_t N = 0;
      while (N < static_cast<size_t>(Len) && Data[N] != 0) ++N;
      return Text(std::string_view(Data, N), "field " + F.Name + " of record " + std::to_string(FRecordNo));
    }
    if (IsNullValue(Data, Len)) return "";
    switch (F.Type) {
      case ptShort: {
        short V = 0;
        PX_get_data_short(D, Bytes, Len, &V);
        return std::to_string(V);
      }
      case ptLong:
      case ptAutoInc: {
        long V = 0;
        PX_get_data_long(D, Bytes, Len, &V);
        return std::to_string(V);
      }
      case ptNumber:
      case ptCurrency: {
        double V = 0;
        PX_get_data_double(D, Bytes, Len, &V);
        if (!std::isfinite(V)) Damaged(F, "holds no number");
        return FormatNumber(V);
      }
      case ptDate: {
        long V = 0;
        PX_get_data_long(D, Bytes, Len, &V);
        if (V < 1 || V > LastParadoxDay)
          Damaged(F, "holds day " + std::to_string(V) + ", which is no date from 0001/01/01 to 9999/12/31");
        return FormatParadoxDay(V);
      }
      case ptTime: {
        long V = 0;
        PX_get_data_long(D, Bytes, Len, &V);
        if (V < 0 || V >= MillisecondsPerDayL)
          Damaged(F, "holds " + std::to_string(V) + " milliseconds, which is no time of day");
        return FormatTime(V);
      }
      case ptTimestamp: {
        double V = 0;
        PX_get_data_double(D, Bytes, Len, &V);
        // Checked before any conversion to an integer, which would be undefined out of range.
        if (!(V >= MillisecondsPerDay && V < (LastParadoxDay + 1) * MillisecondsPerDay))
          Damaged(F, "holds a timestamp outside 0001/01/01 to 9999/12/31");
        const long long Ms = std::llround(V);
        const long Day = static_cast<long>(Ms / MillisecondsPerDayL);
        if (Day > LastParadoxDay) Damaged(F, "holds a timestamp outside 0001/01/01 to 9999/12/31");
        return FormatParadoxDay(Day) + " " + FormatTime(static_cast<long>(Ms % MillisecondsPerDayL));
      }
      case ptLogical: {
        char V = 0;
        PX_get_data_byte(D, Bytes, Len, &V);
        return V != 0 ? "True" : "False";
      }
      case ptBcd: {
        // A value's first byte holds its sign and its number of decimals, which must be the
        // field's. The library refuses any other value and loses the text it made for it, so it
        // is not asked; a text it hands back is freed whatever it reports.
        const auto Head = static_cast<unsigned char>(Bytes[0]);
        if (Head != 0 && (Head & 0x3F) != F.Decimals)
          Damaged(F, "holds a decimal number with " + std::to_string(Head & 0x3F) + " decimals in a field of " +
                         std::to_string(F.Decimals));
        char* S = nullptr;
        const int Got = PX_get_data_bcd(D, reinterpret_cast<unsigned char*>(Bytes), F.Decimals, &S);
        const std::string Result = Got > 0 && S != nullptr ? std::string(S) : std::string();
        if (S != nullptr) D->free(D, S);
        return Result.empty() ? std::string() : TidyDecimal(Result);
      }
      default:  // bytes
        return HexBytes(Data, Len);
    }
  }

  std::string FFile;
  std::unique_ptr<std::FILE, TFileCloser> FStream;  // outlives the document, which reads it
  TParadoxDocument FDoc;
  std::unique_ptr<TCodePageConverter> FConverter;
  TParadoxLayout FLayout;
  std::vector<char> FBlockData;  // the records of the current block
  size_t FBlock = 0;
  int FInBlock = 0;
  int64_t FRecordNo = 0;
};

}  // namespace

std::unique_ptr<TTableReader> OpenParadoxFile(const std::filesystem::path& File) {
  CheckNoNulInPath(File);
  return std::make_unique<TParadoxReader>(File);
}

TTableData ReadParadoxFile(const std::filesystem::path& File) {
  auto Reader = OpenParadoxFile(File);
  return ReadAllRows(*Reader);
}

}  // namespace qf
