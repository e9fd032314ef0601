#include "platform/desktopdb/CodePage.h"

#include <iconv.h>

#include <cerrno>

#include "platform/desktopdb/DatabaseAliases.h"
#include "platform/toolkit/Messages.h"

namespace qf {

TCodePageConverter::TCodePageConverter(const std::string& From, const std::string& To) {
  iconv_t H = iconv_open(To.c_str(), From.c_str());
  if (H == reinterpret_cast<iconv_t>(-1))
    throw EDesktopDbError(Tr("This system cannot convert text from %1 to %2", {From, To}));
  FHandle = H;
}

TCodePageConverter::~TCodePageConverter() { iconv_close(static_cast<iconv_t>(FHandle)); }

bool TCodePageConverter::Convert(std::string_view In, std::string& Out) {
  iconv_t H = static_cast<iconv_t>(FHandle);
  iconv(H, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  Out.assign(In.size() * 4 + 16, '\0');          // no charset we meet grows a character beyond four bytes
  char* Src = const_cast<char*>(In.data());
  size_t SrcLeft = In.size();
  char* Dst = Out.data();
  size_t DstLeft = Out.size();
  // A non-zero count means iconv replaced characters irreversibly; a table must round-trip exactly.
  if (iconv(H, &Src, &SrcLeft, &Dst, &DstLeft) != 0) return false;
  if (iconv(H, nullptr, nullptr, &Dst, &DstLeft) != 0) return false;
  Out.resize(Out.size() - DstLeft);
  return true;
}

std::string CodePageCharset(int CodePage) { return "CP" + std::to_string(CodePage == 0 ? 437 : CodePage); }

}  // namespace qf
