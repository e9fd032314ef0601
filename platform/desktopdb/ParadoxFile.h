// TParadoxDocument: one pxlib document, closed and freed with its owner, whose errors become
// messages instead of lines on stderr.
//
// pxlib reports failures through a callback and a -1 or NULL result. The document keeps the
// last error text so that the reader and the table writer can raise an EDesktopDbError naming the
// file and saying what pxlib found. Warnings are dropped. pxlib also prints a few warnings of its
// own to stderr when a block chain does not match the header; the reader hands it only files whose
// chain was checked (ParadoxLayout.h), so they never appear. This header is shared by the reader and
// the writer only; the rest of the code never sees pxlib.
#pragma once

// pxlib's header has no C++ linkage block of its own.
extern "C" {
#include <paradox.h>
}

#include <string>

namespace qf {

class TParadoxDocument {
 public:
  TParadoxDocument();
  ~TParadoxDocument();
  TParadoxDocument(const TParadoxDocument&) = delete;
  TParadoxDocument& operator=(const TParadoxDocument&) = delete;

  pxdoc_t* Doc() const { return FDoc; }
  // Call once PX_open_file or PX_create_file has succeeded, so the file is closed on destruction.
  void SetFileOpen() { FFileOpen = true; }
  // The last error pxlib reported, or "unknown error".
  std::string LastError() const { return FLastError.empty() ? "unknown error" : FLastError; }

 private:
  static void ErrorHandler(pxdoc_t* Doc, int Type, const char* Message, void* Data);

  pxdoc_t* FDoc = nullptr;
  bool FFileOpen = false;
  std::string FLastError;
};

// Paradox dates count days from 0001/01/01 (day 1); pxlib's calendar functions use serial day
// numbers. A Paradox date D is serial day D + ParadoxDateBase.
constexpr long ParadoxDateBase = 1721425;
constexpr double MillisecondsPerDay = 86400000.0;

}  // namespace qf
