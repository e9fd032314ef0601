/*
 * Writes a TTableData to a Paradox file through pxlib, following a layout of named, typed fields.
 * ParseParadoxLayout turns a "Name:Type,..." string into field definitions. TParadoxWriter then
 * checks the rows' names against that layout, builds the record layout from TypeCode and TypeSize,
 * parses each text value into its Paradox encoding and puts the records one by one. Output goes to
 * a ".tmp" file beside the target, which is renamed over the target only after every row is
 * written and removed when writing fails.
 */
#include "platform/desktopdb/tools/ParadoxWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/desktopdb/CodePage.h"
#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/desktopdb/ParadoxFile.h"

using namespace qf;

namespace {

// 0 marks a letter that the layout parser refuses.
int TypeCode(char Type) {
  switch (Type) {
    case 'A':
      return pxfAlpha;
    case 'N':
      return pxfNumber;
    case '$':
      return pxfCurrency;
    case 'S':
      return pxfShort;
    case 'I':
      return pxfLong;
    case 'D':
      return pxfDate;
    case 'T':
      return pxfTime;
    case '@':
      return pxfTimestamp;
    case 'L':
      return pxfLogical;
    default:
      return 0;
  }
}

// These are the bytes per field in a record, so N, $ and @ fall to the default of 8. A layout
// A30,S,D gives a 36-byte record with fields at offsets 0, 30 and 32, and WriteTo must walk the
// fields in this same order.
int TypeSize(const TParadoxFieldDef& F) {
  switch (F.Type) {
    case 'A':
      return F.Size;
    case 'S':
      return 2;
    case 'L':
      return 1;
    case 'I':
    case 'D':
    case 'T':
      return 4;
    default:
      return 8;
  }
}

// A whole-string integer in [Min, Max].
bool ParseInt(std::string_view S, long Min, long Max, long& Out) {
  // from_chars refuses leading spaces and "+", and the end check refuses trailing text, so " 12",
  // "12a" and "" all fail.
  auto R = std::from_chars(S.data(), S.data() + S.size(), Out);
  return R.ec == std::errc() && R.ptr == S.data() + S.size() && Out >= Min && Out <= Max;
}

bool ParseSerialDate(std::string_view S, long& Serial) {
  long Y, M, D;
  // Only the exact form YYYY/MM/DD with years 1 to 9999 passes; "2023/2/5" already fails on its
  // length.
  if (S.size() != 10 || S[4] != '/' || S[7] != '/' || !ParseInt(S.substr(0, 4), 1, 9999, Y) ||
      !ParseInt(S.substr(5, 2), 1, 12, M) || !ParseInt(S.substr(8, 2), 1, 31, D))
    return false;
  Serial = PX_GregorianToSdn(static_cast<int>(Y), static_cast<int>(M), static_cast<int>(D));
  int Y2, M2, D2;  // refuses 2023/02/30 and the like
  PX_SdnToGregorian(Serial, &Y2, &M2, &D2);
  return Y2 == Y && M2 == M && D2 == D;
}

bool ParseTime(std::string_view S, long& Ms) {
  long H, M, Sec, Frac = 0;
  if ((S.size() != 8 && S.size() != 12) || S[2] != ':' || S[5] != ':' ||
      !ParseInt(S.substr(0, 2), 0, 23, H) || !ParseInt(S.substr(3, 2), 0, 59, M) ||
      !ParseInt(S.substr(6, 2), 0, 59, Sec))
    return false;
  if (S.size() == 12 && (S[8] != '.' || !ParseInt(S.substr(9, 3), 0, 999, Frac))) return false;
  // Milliseconds since midnight: "12:30:05.250" gives ((12*60+30)*60+5)*1000+250 = 45005250, and
  // without a fraction Frac stays 0.
  Ms = ((H * 60 + M) * 60 + Sec) * 1000 + Frac;
  return true;
}

class TParadoxWriter {
 public:
  TParadoxWriter(const std::filesystem::path& File, const std::vector<TParadoxFieldDef>& Layout, int CodePage)
      : FFile(File), FLayout(Layout), FCodePage(CodePage) {}

  void Write(const TTableData& Data) {
    std::vector<std::string> Names;
    for (const auto& F : FLayout) Names.push_back(F.Name);
    // Values are placed by column index, so the rows must carry exactly the layout's names, in its
    // order and letter case.
    if (Data.FieldNames != Names) Fail("the rows' field names differ from the table layout");
    std::filesystem::path Temp = FFile;
    Temp += ".tmp";
    std::error_code Ec;
    // A leftover temporary file is cleared first; Ec absorbs the error when there is none.
    std::filesystem::remove(Temp, Ec);
    try {
      WriteTo(Temp, Data);
    } catch (...) {
      std::filesystem::remove(Temp, Ec);
      throw;
    }
    // Because the target is replaced only after every row went in, a failed write leaves any
    // earlier table in place.
    std::filesystem::rename(Temp, FFile, Ec);
    if (Ec) Fail("cannot replace the file: " + Ec.message());
  }

 private:
  [[noreturn]] void Fail(const std::string& What) const {
    throw EDesktopDbError("Cannot write the Paradox table " + FFile.string() + ": " + What);
  }

  void WriteTo(const std::filesystem::path& Temp, const TTableData& Data) {
    TParadoxDocument Px;
    pxdoc_t* D = Px.Doc();
    // pxlib takes over the field array and frees it with the document's allocator.
    auto* Fields = static_cast<pxfield_t*>(D->malloc(D, sizeof(pxfield_t) * FLayout.size(), "field list"));
    int RecordSize = 0;
    for (size_t I = 0; I < FLayout.size(); ++I) {
      Fields[I].px_fname = PX_strdup(D, FLayout[I].Name.c_str());
      Fields[I].px_ftype = static_cast<char>(TypeCode(FLayout[I].Type));
      Fields[I].px_flen = TypeSize(FLayout[I]);
      Fields[I].px_fdc = 0;
      RecordSize += Fields[I].px_flen;
    }
    if (PX_create_file(D, Fields, static_cast<int>(FLayout.size()), Temp.c_str(), pxfFileTypNonIndexDB) < 0)
      Fail(Px.LastError());
    Px.SetFileOpen();
    PX_set_parameter(D, "tablename", FFile.filename().c_str());
    if (PX_set_value(D, "codepage", static_cast<float>(FCodePage)) < 0) Fail(Px.LastError());

    TCodePageConverter Converter("UTF-8", CodePageCharset(FCodePage));
    std::vector<char> Record(static_cast<size_t>(RecordSize));
    for (size_t R = 0; R < Data.Rows.size(); ++R) {
      std::fill(Record.begin(), Record.end(), 0);  // all zeros is null in every field type
      char* P = Record.data();
      for (size_t I = 0; I < FLayout.size(); ++I) {
        const std::string& V = Data.Rows[R][I];
        // An empty value keeps the zeroed bytes, so "" in the CSV becomes null in any field type.
        if (!V.empty()) PutValue(D, Converter, FLayout[I], V, P, R);
        P += TypeSize(FLayout[I]);
      }
      if (PX_put_record(D, Record.data()) < 0) Fail("row " + std::to_string(R + 1) + ": " + Px.LastError());
    }
  }

  void PutValue(pxdoc_t* D, TCodePageConverter& Converter, const TParadoxFieldDef& F, const std::string& V,
                char* P, size_t Row) {
    // Fail does not return, so each Refuse ends PutValue before a bad value is stored.
    auto Refuse = [&](const std::string& Why) {
      Fail("row " + std::to_string(Row + 1) + ", field " + F.Name + ": '" + V + "' " + Why);
    };
    long L = 0;
    double Dbl = 0;
    switch (F.Type) {
      case 'A': {
        std::string Bytes;
        if (!Converter.Convert(V, Bytes))
          Refuse("has characters that code page " + std::to_string(FCodePage) + " lacks");
        // The limit counts code-page bytes, not UTF-8 characters.
        if (Bytes.size() > static_cast<size_t>(F.Size) || Bytes.find('\0') != std::string::npos)
          Refuse("takes " + std::to_string(Bytes.size()) + " bytes, the field holds " +
                 std::to_string(F.Size));
        PX_put_data_alpha(D, P, F.Size, Bytes.data());
        break;
      }
      case 'N':
      case '$': {
        // The whole text must be a number: "12.5" passes, while "12.5 kg" and "1,5" stop early and
        // are refused.
        auto R = std::from_chars(V.data(), V.data() + V.size(), Dbl);
        if (R.ec != std::errc() || R.ptr != V.data() + V.size()) Refuse("is not a number");
        PX_put_data_double(D, P, 8, Dbl);
        break;
      }
      case 'S':
        // The accepted ranges stop one above the most negative value of each width, so -32768 and
        // -2147483648 are refused.
        if (!ParseInt(V, -32767, 32767, L)) Refuse("is not a short integer");
        PX_put_data_short(D, P, 2, static_cast<short>(L));
        break;
      case 'I':
        if (!ParseInt(V, -2147483647L, 2147483647L, L)) Refuse("is not a long integer");
        PX_put_data_long(D, P, 4, static_cast<int>(L));
        break;
      case 'D':
        if (!ParseSerialDate(V, L)) Refuse("is not a date written YYYY/MM/DD");
        // Stored as the serial day number minus ParadoxDateBase.
        PX_put_data_long(D, P, 4, static_cast<int>(L - ParadoxDateBase));
        break;
      case 'T':
        if (!ParseTime(V, L)) Refuse("is not a time written HH:MM:SS");
        PX_put_data_long(D, P, 4, static_cast<int>(L));
        break;
      case '@': {
        long Ms = 0;
        // A date, one space, then a time that ParseTime checks, so 19 or 23 characters; the size
        // check keeps the fixed indexing within the string.
        if (V.size() < 12 || V[10] != ' ' || !ParseSerialDate(std::string_view(V).substr(0, 10), L) ||
            !ParseTime(std::string_view(V).substr(11), Ms))
          Refuse("is not a timestamp written YYYY/MM/DD HH:MM:SS");
        // Days from ParadoxDateBase times MillisecondsPerDay, plus the time of day in
        // milliseconds, as one double.
        PX_put_data_double(D, P, 8, static_cast<double>(L - ParadoxDateBase) * MillisecondsPerDay + Ms);
        break;
      }
      case 'L':
        // Letter case is ignored, so "true" and "FALSE" are accepted.
        if (SameText(V, "True"))
          PX_put_data_byte(D, P, 1, 1);
        else if (SameText(V, "False"))
          PX_put_data_byte(D, P, 1, 0);
        else
          Refuse("is not True or False");
        break;
    }
  }

  std::filesystem::path FFile;
  // Held by reference; the writer lives only for the WriteParadoxTable call, inside the lifetime
  // of the caller's layout.
  const std::vector<TParadoxFieldDef>& FLayout;
  int FCodePage;
};

}  // namespace

std::vector<TParadoxFieldDef> ParseParadoxLayout(const std::string& Layout) {
  std::vector<TParadoxFieldDef> Fields;
  std::set<std::string> Seen;
  size_t Pos = 0;
  // "<=" lets the text after the last comma be read as an item; an empty layout or a trailing
  // comma yields an empty item, which fails the Name:Type check.
  while (Pos <= Layout.size()) {
    size_t End = Layout.find(',', Pos);
    if (End == std::string::npos) End = Layout.size();
    std::string Item = Layout.substr(Pos, End - Pos);
    Pos = End + 1;
    auto Bad = [&](const std::string& Why) {
      throw EDesktopDbError("Table layout item '" + Item + "': " + Why);
    };
    // Splitting at the last colon lets a name itself contain colons.
    size_t Colon = Item.rfind(':');
    if (Colon == std::string::npos || Colon == 0 || Colon + 1 == Item.size()) Bad("write it as Name:Type");
    TParadoxFieldDef F;
    F.Name = Item.substr(0, Colon);
    std::string Type = Item.substr(Colon + 1);
    F.Type = Type[0];
    if (F.Name.size() > 25) Bad("Paradox field names have at most 25 characters");
    // Names are compared upper-cased, so "Name" and "NAME" count as one field.
    if (!Seen.insert(UpperCase(F.Name)).second) Bad("the name is used twice");
    if (TypeCode(F.Type) == 0) Bad("unknown type " + Type);
    if (F.Type == 'A') {
      long Size = 0;
      // The size must follow the letter directly: "City:A30" gives a 30-byte field, while a bare
      // "A" or "A0" is refused.
      if (!ParseInt(std::string_view(Type).substr(1), 1, 255, Size))
        Bad("alpha fields need a size of 1 to 255 bytes");
      F.Size = static_cast<int>(Size);
    } else if (Type.size() != 1) {
      Bad("only alpha fields take a size");
    }
    Fields.push_back(F);
  }
  return Fields;
}

void WriteParadoxTable(const std::filesystem::path& File, const std::vector<TParadoxFieldDef>& Layout,
                       const TTableData& Data, int CodePage) {
  TParadoxWriter(File, Layout, CodePage).Write(Data);
}
