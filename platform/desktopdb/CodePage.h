// TCodePageConverter: converts text between two character sets through iconv.
//
// Paradox tables keep alpha fields in a DOS or Windows code page (950 for Traditional Chinese);
// our code speaks UTF-8 only. The reader converts from the table's code page and the table writer
// converts into it, so both sides share this one converter. A converter owns its iconv handle
// and is not shared between threads.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// Converts text from one character set to another (iconv); one conversion at a time.
class TCodePageConverter {
 public:
  // Charset names as iconv knows them ("CP950", "UTF-8"). Raises EDesktopDbError when iconv
  // cannot convert between the two.
  TCodePageConverter(const std::string& From, const std::string& To);
  ~TCodePageConverter();
  TCodePageConverter(const TCodePageConverter&) = delete;
  TCodePageConverter& operator=(const TCodePageConverter&) = delete;

  // False when In holds a sequence that is invalid in the source set or has no equivalent in the
  // target set; Out is then unspecified.
  bool Convert(std::string_view In, std::string& Out);

 private:
  void* FHandle;
};

// The iconv name of a DOS code page as Paradox headers number it; 0 (unset) means 437.
std::string CodePageCharset(int CodePage);

}  // namespace qf
