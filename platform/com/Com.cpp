/*
 * Parses and formats class and interface identifiers, tracks per-thread initialisation, and keeps
 * one process-wide map from class identifier to factory, guarded by a single mutex. Registration
 * and revocation may run on any thread. CoInitialize must be called on a thread before
 * CoCreateInstanceRaw works there. CoCreateInstanceRaw copies the registered entry under the lock,
 * runs the factory outside it, asks the new object for the requested interface, and then drops the
 * factory's reference.
 */
#include "platform/com/Com.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace qf {

namespace {

// The value 0 to 15 of one hex digit in either case, or -1, which FromString reports as a non-hex
// character.
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// One registry entry; CoCreateInstanceRaw copies it whole, so a concurrent revoke cannot remove
// the factory it is about to run.
struct TRegisteredClass {
  TClassFactory Factory;
  std::string Description;
};

// The factories are shared by all threads; registration is rare, creation frequent.
std::mutex& RegistryMutex() {
  static std::mutex M;
  return M;
}

std::map<TGUID, TRegisteredClass>& Registry() {
  static std::map<TGUID, TRegisteredClass> R;
  return R;
}

// Each thread starts out false, so objects can be made only on threads that have called
// CoInitialize.
thread_local bool ThreadInitialized = false;

}  // namespace

TGUID TGUID::FromString(const std::string& Text) {
  // 38 characters: braces, 32 hex digits, hyphens after digit groups of 8, 4, 4 and 4.
  static constexpr size_t HyphenAt[] = {9, 14, 19, 24};
  auto Fail = [&Text](const char* Why) -> TGUID {
    throw EOleError("\"" + Text + "\" is not a class or interface identifier: " + Why +
                    " (expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})");
  };
  if (Text.size() != 38) return Fail("it must be 38 characters long");
  if (Text.front() != '{' || Text.back() != '}') return Fail("it must be enclosed in braces");
  std::array<uint8_t, 16> Bytes{};
  int Nibble = 0;
  // Walks indices 1 to 36, skipping both braces; index 9 is the hyphen after the eight digits at
  // indices 1 to 8.
  for (size_t I = 1; I + 1 < Text.size(); ++I) {
    bool IsHyphenPlace = false;
    for (size_t H : HyphenAt) IsHyphenPlace |= (I == H);
    if (IsHyphenPlace) {
      if (Text[I] != '-') return Fail("a hyphen is missing");
      continue;
    }
    const int D = HexDigit(Text[I]);
    if (D < 0) return Fail("it holds a character that is not a hexadecimal digit");
    // Shifts each digit into the current byte, high nibble first, two digits per byte; the 32
    // digits fill all 16 bytes.
    Bytes[Nibble / 2] = static_cast<uint8_t>(Bytes[Nibble / 2] << 4 | D);
    ++Nibble;
  }
  TGUID G;
  // For text beginning "{12345678-9ABC-", Bytes[0..3] are 0x12, 0x34, 0x56, 0x78, giving Data1
  // 0x12345678 and Data2 0x9ABC.
  G.Data1 = uint32_t{Bytes[0]} << 24 | uint32_t{Bytes[1]} << 16 | uint32_t{Bytes[2]} << 8 | Bytes[3];
  G.Data2 = static_cast<uint16_t>(Bytes[4] << 8 | Bytes[5]);
  G.Data3 = static_cast<uint16_t>(Bytes[6] << 8 | Bytes[7]);
  for (size_t I = 0; I < 8; ++I) G.Data4[I] = Bytes[8 + I];
  return G;
}

std::string TGUID::ToString() const {
  // The format always yields 38 characters, plus the terminating NUL.
  char Buf[39];
  std::snprintf(Buf, sizeof Buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Data1, Data2, Data3,
                Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
  return Buf;
}

const TGUID& IUnknown::IID() {
  static const TGUID G = TGUID::FromString("{00000000-0000-0000-C000-000000000046}");
  return G;
}

// std::exchange returns the previous flag, so this is true only when the thread was not yet
// initialised.
bool CoInitialize() { return !std::exchange(ThreadInitialized, true); }

void CoUninitialize() { ThreadInitialized = false; }

bool CoIsInitialized() { return ThreadInitialized; }

void CoRegisterClassFactory(const TGUID& Clsid, TClassFactory Factory, const std::string& Description) {
  std::lock_guard Lock(RegistryMutex());
  // operator[] overwrites any earlier factory and description registered for the same identifier.
  Registry()[Clsid] = TRegisteredClass{std::move(Factory), Description};
}

void CoRevokeClassFactory(const TGUID& Clsid) {
  std::lock_guard Lock(RegistryMutex());
  Registry().erase(Clsid);
}

void* CoCreateInstanceRaw(const TGUID& Clsid, const TGUID& Iid) {
  if (!ThreadInitialized)
    throw EOleError("The component-object runtime is not initialised on this thread (call CoInitialize first)");
  TRegisteredClass Class;
  {
    std::lock_guard Lock(RegistryMutex());
    auto It = Registry().find(Clsid);
    if (It == Registry().end())
      throw EOleError("Class " + Clsid.ToString() + " is not registered");
    // Copies the entry while the lock is held, so a later revoke or re-registration does not
    // affect this creation.
    Class = It->second;
  }
  // The factory runs outside the lock: it may create further objects.
  IUnknown* Object = Class.Factory();
  if (Object == nullptr)
    throw EOleError("The factory of class " + Clsid.ToString() + " (" + Class.Description + ") made no object");
  void* Result = nullptr;
  const bool Supported = Object->QueryInterface(Iid, &Result);
  Object->Release();  // the factory's reference; QueryInterface added the caller's
  // Rejects a null pointer as well as a false answer.
  if (!Supported || Result == nullptr)
    throw EOleError("Class " + Clsid.ToString() + " (" + Class.Description + ") does not support interface " +
                    Iid.ToString());
  return Result;
}

}  // namespace qf
