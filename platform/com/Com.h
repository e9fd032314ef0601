// The component-object runtime: class and interface identifiers, reference-counted interfaces,
// per-thread initialisation and creation of objects by class identifier.
//
// Objects are created through factories registered by class identifier. An interface pointer is
// held through TComPtr, which adds a reference on copy and releases it on destruction; the
// object frees itself when its last reference goes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/toolkit/SysUtils.h"

namespace qf {

// A 128-bit class or interface identifier; the all-zero value by default.
struct TGUID {
  uint32_t Data1 = 0;          // The first 8 hex digits.
  uint16_t Data2 = 0;          // The next 4.
  uint16_t Data3 = 0;          // The next 4.
  std::array<uint8_t, 8> Data4{};  // The last 16, two per byte.

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in either case); throws
  // EOleError naming the text when it is malformed.
  static TGUID FromString(const std::string& Text);
  // The braced, upper-case form.
  std::string ToString() const;
  // Equal when all 128 bits are.
  friend bool operator==(const TGUID&, const TGUID&) = default;
  // An order of identifiers (field by field), for maps keyed by them.
  friend auto operator<=>(const TGUID&, const TGUID&) = default;
};

// Failures of the runtime: unknown class, unsupported interface, bad identifier.
class EOleError : public Exception {
  using Exception::Exception;
};

// The base of every interface: reference counting and the question for another interface. An
// object lives while it holds a reference; the last Release frees it.
struct IUnknown {
  // {00000000-0000-0000-C000-000000000046}
  static const TGUID& IID();
  // Fills *Object with an added reference when the interface is supported and returns true;
  // otherwise sets *Object to nullptr and returns false.
  virtual bool QueryInterface(const TGUID& Iid, void** Object) = 0;
  // Adds a reference; returns the new count (for diagnostics only).
  virtual uint32_t AddRef() = 0;
  // Drops a reference, freeing the object at zero; returns the new count. The caller's pointer
  // is not to be used afterwards.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// A reference-counted implementation of IUnknown's counting; derived classes answer
// QueryInterface for their interfaces.
class TComObject {
 protected:
  virtual ~TComObject() = default;
  // AddRef's work: the count plus one (thread-safe).
  uint32_t DoAddRef() { return ++FRefCount; }
  // Release's work: the count minus one, deleting the object at zero.
  uint32_t DoRelease() {
    const uint32_t Count = --FRefCount;
    if (Count == 0) delete this;
    return Count;
  }

 private:
  std::atomic<uint32_t> FRefCount{0};
};

// A holder of one reference to an interface I: copying adds a reference, destruction drops it.
template <class I>
class TComPtr {
 public:
  // Holds nothing.
  TComPtr() = default;
  // Holds nothing.
  TComPtr(std::nullptr_t) {}  // NOLINT
  // Takes a new reference on P.
  explicit TComPtr(I* P) : FPtr(P) {
    if (FPtr) FPtr->AddRef();
  }
  // Takes a new reference on what Other holds.
  TComPtr(const TComPtr& Other) : TComPtr(Other.FPtr) {}
  // Takes over Other's reference; Other then holds nothing.
  TComPtr(TComPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
  // Holds what Other holds (by copy or move), dropping the reference held before.
  TComPtr& operator=(TComPtr Other) noexcept {
    std::swap(FPtr, Other.FPtr);
    return *this;
  }
  ~TComPtr() { Reset(); }

  // Adopts P without adding a reference (P already carries one for this holder).
  static TComPtr Attach(I* P) {
    TComPtr R;
    R.FPtr = P;
    return R;
  }
  // Drops the reference held, if any; then holds nothing.
  void Reset() {
    if (FPtr) std::exchange(FPtr, nullptr)->Release();
  }
  // The interface held, or nullptr; no reference is added.
  I* Get() const { return FPtr; }
  // The interface held; must hold one.
  I* operator->() const { return FPtr; }
  // The interface held; must hold one.
  I& operator*() const { return *FPtr; }
  // True when an interface is held.
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  I* FPtr = nullptr;
};

// Initialises the runtime for the calling thread (single-threaded apartment). Returns true on
// the first call on a thread, false when it was already initialised; never fails.
bool CoInitialize();
// Marks the calling thread as not initialised; objects already made live on.
void CoUninitialize();
// True between CoInitialize and CoUninitialize on the calling thread.
bool CoIsInitialized();

// Creates an object of class Clsid; Factory returns it with one reference held for the caller.
using TClassFactory = std::function<IUnknown*()>;
// Registers Factory as the maker of class Clsid for every thread, replacing an earlier one;
// Description names the class in errors.
void CoRegisterClassFactory(const TGUID& Clsid, TClassFactory Factory, const std::string& Description);
// Forgets the maker of class Clsid; objects already made live on. Unknown classes are ignored.
void CoRevokeClassFactory(const TGUID& Clsid);

// Creates an object of class Clsid and returns its interface Iid as QueryInterface gave it (one
// reference held for the caller). Throws EOleError when the thread is not initialised, the class
// is not registered, or the object lacks the interface.
void* CoCreateInstanceRaw(const TGUID& Clsid, const TGUID& Iid);

// CoCreateInstanceRaw for interface I, held by a TComPtr; throws as CoCreateInstanceRaw does.
template <class I>
TComPtr<I> CoCreateInstance(const TGUID& Clsid) {
  return TComPtr<I>::Attach(static_cast<I*>(CoCreateInstanceRaw(Clsid, I::IID())));
}

}  // namespace qf
