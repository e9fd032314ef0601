/*
 * Defines the interface and class identifiers, each parsed once from its text on the first call.
 * Also defines the helpers that ask an engine for its optional interfaces.
 */
#include "engine/FileDataSet.h"

namespace qf {

const TGUID& IFileDataSet::IID() {
  static const TGUID G = TGUID::FromString("{87DBD02A-ABC9-4D4B-B951-2A4F15E88FE9}");
  return G;
}

const TGUID& IOthersChanges::IID() {
  static const TGUID G = TGUID::FromString("{C51684AD-80CA-4A47-813D-B46162A62732}");
  return G;
}

TComPtr<IOthersChanges> OthersChangesOf(IFileDataSet* Engine) {
  void* Interface = nullptr;
  // A null engine or a refused query gives an empty pointer. Otherwise Attach takes over the
  // pointer QueryInterface returned.
  if (Engine == nullptr || !Engine->QueryInterface(IOthersChanges::IID(), &Interface)) return nullptr;
  return TComPtr<IOthersChanges>::Attach(static_cast<IOthersChanges*>(Interface));
}

const TGUID& IFieldOrder::IID() {
  static const TGUID G = TGUID::FromString("{5B0E7C14-3D8A-4F21-9C6E-A47B12D9E805}");
  return G;
}

TComPtr<IFieldOrder> FieldOrderOf(IFileDataSet* Engine) {
  void* Interface = nullptr;
  // Same pattern as OthersChangesOf, for the field-order interface.
  if (Engine == nullptr || !Engine->QueryInterface(IFieldOrder::IID(), &Interface)) return nullptr;
  return TComPtr<IFieldOrder>::Attach(static_cast<IFieldOrder*>(Interface));
}

const TGUID& CoFileDataSet::CLSID() {
  static const TGUID G = TGUID::FromString("{CF07E823-1AE2-497E-81E7-4F3880CA387F}");
  return G;
}

// The engine comes from whatever the component-object runtime has registered for this class
// identifier.
TComPtr<IFileDataSet> CoFileDataSet::Create() { return CoCreateInstance<IFileDataSet>(CLSID()); }

}  // namespace qf
