/*
 * Boots pxlib once per process, then owns one pxlib document whose errors are kept as text; a file
 * marked open is closed before the document is freed.
 */
#include "platform/desktopdb/ParadoxFile.h"

#include <mutex>
#include <new>

namespace qf {

TParadoxDocument::TParadoxDocument() {
  static std::once_flag Booted;
  std::call_once(Booted, [] { PX_boot(); });
  // The last argument is the data pointer that ErrorHandler receives to find its owner.
  FDoc = PX_new3(&TParadoxDocument::ErrorHandler, nullptr, nullptr, nullptr, this);
  if (FDoc == nullptr) throw std::bad_alloc();
}

TParadoxDocument::~TParadoxDocument() {
  if (FFileOpen) PX_close(FDoc);
  PX_delete(FDoc);
}

void TParadoxDocument::ErrorHandler(pxdoc_t*, int Type, const char* Message, void* Data) {
  if (Type == PX_Warning || Data == nullptr) return;
  static_cast<TParadoxDocument*>(Data)->FLastError = Message != nullptr ? Message : "";
}

}  // namespace qf
