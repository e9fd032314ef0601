#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/desktopdb/CodePage.h"
#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/ParadoxFile.h"
#include "platform/desktopdb/TableData.h"

namespace {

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
  int N =
      std::snprintf(Buf, sizeof Buf, "%02ld:%02ld:%02ld", Seconds / 3600, Seconds / 60 % 60, Seconds % 60);
  if (Milliseconds % 1000 != 0) std::snprintf(Buf + N, sizeof Buf - N, ".%03ld", Milliseconds % 1000);
  return Buf;
}

std::string FormatSerialDate(long Serial) {
  int Y, M, D;
  PX_SdnToGregorian(Serial, &Y, &M, &D);
  return FormatDate(Y, M, D);
}

// pxlib gives BCD values as "+0001234.5600"; a person reads "1234.56".
std::string TidyDecimal(std::string S) {
  bool Negative = !S.empty() && S[0] == '-';
  if (!S.empty() && (S[0] == '+' || S[0] == '-')) S.erase(0, 1);
  if (S.find('.') != std::string::npos) {
    while (S.back() == '0') S.pop_back();
    if (S.back() == '.') S.pop_back();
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

class TParadoxReader {
 public:
  explicit TParadoxReader(const std::filesystem::path& File) : FFile(File.string()) {}

  TTableData Read() {
    std::error_code Ec;
    if (!std::filesystem::is_regular_file(FFile, Ec)) Fail("file not found");
    pxdoc_t* D = FDoc.Doc();
    if (PX_open_file(D, FFile.c_str()) < 0) Fail(FDoc.LastError());
    FDoc.SetFileOpen();

    TTableData Data;
    int FieldCount = PX_get_num_fields(D);
    pxfield_t* Fields = PX_get_fields(D);
    if (FieldCount <= 0 || Fields == nullptr) Fail("the table has no fields");
    int Size = 0;
    for (int I = 0; I < FieldCount; ++I) {
      CheckSupported(Fields[I]);
      Data.FieldNames.push_back(Text(Fields[I].px_fname, std::strlen(Fields[I].px_fname), "a field name"));
      Size += Fields[I].px_flen;
    }
    int RecordSize = PX_get_recordsize(D);
    if (Size > RecordSize) Fail("the field sizes exceed the record size");

    std::vector<char> Buffer(static_cast<size_t>(RecordSize));
    int Count = PX_get_num_records(D);
    for (int R = 0; R < Count; ++R) {
      if (PX_get_record(D, R, Buffer.data()) == nullptr)
        Fail("record " + std::to_string(R + 1) + " cannot be read: " + FDoc.LastError());
      std::vector<std::string> Row;
      Row.reserve(static_cast<size_t>(FieldCount));
      char* Value = Buffer.data();
      for (int I = 0; I < FieldCount; ++I) {
        Row.push_back(FieldText(Fields[I], Value, R));
        Value += Fields[I].px_flen;
      }
      Data.Rows.push_back(std::move(Row));
    }
    return Data;
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    throw EDesktopDbError("Cannot read the Paradox table " + FFile + ": " + What);
  }

  void CheckSupported(const pxfield_t& F) const {
    switch (F.px_ftype) {
      case pxfMemoBLOb:
      case pxfBLOb:
      case pxfFmtMemoBLOb:
      case pxfOLE:
      case pxfGraphic:
        Fail(std::string("field ") + F.px_fname +
             " is a memo or binary large object, which is not supported");
      default:
        break;
    }
  }

  // Alpha bytes in the table's code page to UTF-8; plain ASCII needs no conversion.
  std::string Text(const char* Bytes, size_t Len, const std::string& Where) {
    std::string_view In(Bytes, Len);
    bool Ascii = true;
    for (char C : In) Ascii = Ascii && static_cast<unsigned char>(C) < 0x80;
    if (Ascii) return std::string(In);
    if (!FConverter) {
      int CodePage = FDoc.Doc()->px_head->px_doscodepage;
      FConverter = std::make_unique<TCodePageConverter>(CodePageCharset(CodePage), "UTF-8");
    }
    std::string Out;
    if (!FConverter->Convert(In, Out))
      Fail(Where + " is not valid text in code page " + CodePageCharset(FDoc.Doc()->px_head->px_doscodepage));
    return Out;
  }

  std::string FieldText(const pxfield_t& F, char* Data, int Record) {
    pxdoc_t* D = FDoc.Doc();
    int Len = F.px_flen;
    if (F.px_ftype == pxfAlpha) {
      size_t N = 0;
      while (N < static_cast<size_t>(Len) && Data[N] != 0) ++N;
      return Text(Data, N, "field " + std::string(F.px_fname) + " of record " + std::to_string(Record + 1));
    }
    if (IsNullValue(Data, Len)) return "";
    switch (F.px_ftype) {
      case pxfShort: {
        short V = 0;
        PX_get_data_short(D, Data, Len, &V);
        return std::to_string(V);
      }
      case pxfLong:
      case pxfAutoInc: {
        long V = 0;
        PX_get_data_long(D, Data, Len, &V);
        return std::to_string(V);
      }
      case pxfNumber:
      case pxfCurrency: {
        double V = 0;
        PX_get_data_double(D, Data, Len, &V);
        return FormatNumber(V);
      }
      case pxfDate: {
        long V = 0;
        PX_get_data_long(D, Data, Len, &V);
        return FormatSerialDate(V + ParadoxDateBase);
      }
      case pxfTime: {
        long V = 0;
        PX_get_data_long(D, Data, Len, &V);
        return FormatTime(V);
      }
      case pxfTimestamp: {
        double V = 0;
        PX_get_data_double(D, Data, Len, &V);
        double Days = std::floor(V / MillisecondsPerDay);
        long Ms = std::lround(V - Days * MillisecondsPerDay);
        return FormatSerialDate(static_cast<long>(Days) + ParadoxDateBase) + " " + FormatTime(Ms);
      }
      case pxfLogical: {
        char V = 0;
        PX_get_data_byte(D, Data, Len, &V);
        return V != 0 ? "True" : "False";
      }
      case pxfBCD: {
        char* S = nullptr;
        if (PX_get_data_bcd(D, reinterpret_cast<unsigned char*>(Data), F.px_fdc, &S) <= 0 || S == nullptr)
          return "";
        std::string Result(S);
        D->free(D, S);
        return TidyDecimal(Result);
      }
      default:  // pxfBytes and types newer than this reader
        return HexBytes(Data, Len);
    }
  }

  std::string FFile;
  TParadoxDocument FDoc;
  std::unique_ptr<TCodePageConverter> FConverter;
};

}  // namespace

TTableData ReadParadoxFile(const std::filesystem::path& File) { return TParadoxReader(File).Read(); }
