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

struct TGUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in either case); throws
  // EOleError naming the text when it is malformed.
  static TGUID FromString(const std::string& Text);
  // The braced, upper-case form.
  std::string ToString() const;
  friend bool operator==(const TGUID&, const TGUID&) = default;
  friend auto operator<=>(const TGUID&, const TGUID&) = default;
};

// Failures of the runtime: unknown class, unsupported interface, bad identifier.
class EOleError : public Exception {
  using Exception::Exception;
};

struct IUnknown {
  static const TGUID& IID();
  // Fills *Object with an added reference when the interface is supported and returns true;
  // otherwise sets *Object to nullptr and returns false.
  virtual bool QueryInterface(const TGUID& Iid, void** Object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// A reference-counted implementation of IUnknown's counting; derived classes answer
// QueryInterface for their interfaces.
class TComObject {
 protected:
  virtual ~TComObject() = default;
  uint32_t DoAddRef() { return ++FRefCount; }
  uint32_t DoRelease() {
    const uint32_t Count = --FRefCount;
    if (Count == 0) delete this;
    return Count;
  }

 private:
  std::atomic<uint32_t> FRefCount{0};
};

template <class I>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}  // NOLINT
  // Takes a new reference on P.
  explicit TComPtr(I* P) : FPtr(P) {
    if (FPtr) FPtr->AddRef();
  }
  TComPtr(const TComPtr& Other) : TComPtr(Other.FPtr) {}
  TComPtr(TComPtr&& Other) noexcept : FPtr(std::exchange(Other.FPtr, nullptr)) {}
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
  void Reset() {
    if (FPtr) std::exchange(FPtr, nullptr)->Release();
  }
  I* Get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  I& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  I* FPtr = nullptr;
};

// Initialises the runtime for the calling thread (single-threaded apartment). Returns true on
// the first call on a thread, false when it was already initialised; never fails.
bool CoInitialize();
void CoUninitialize();
bool CoIsInitialized();

// Creates an object of class Clsid; Factory returns it with one reference held for the caller.
using TClassFactory = std::function<IUnknown*()>;
void CoRegisterClassFactory(const TGUID& Clsid, TClassFactory Factory, const std::string& Description);
void CoRevokeClassFactory(const TGUID& Clsid);

// Creates an object of class Clsid and returns its interface Iid as QueryInterface gave it (one
// reference held for the caller). Throws EOleError when the thread is not initialised, the class
// is not registered, or the object lacks the interface.
void* CoCreateInstanceRaw(const TGUID& Clsid, const TGUID& Iid);

template <class I>
TComPtr<I> CoCreateInstance(const TGUID& Clsid) {
  return TComPtr<I>::Attach(static_cast<I*>(CoCreateInstanceRaw(Clsid, I::IID())));
}
