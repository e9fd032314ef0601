// The stored-form reader: builds live components from a form definition (grammar in FormSyntax.h).
//
// A load runs in this order, which components may rely on:
//   1. The root is put into csLoading; its stored name and properties are applied.
//   2. For each nested object, depth first in stored order: the component is created with
//      TComponent::CreateLoading, so it carries csLoading from its first moment and is inserted
//      into the root (every component the root owns hears opInsert, as during any construction);
//      then its name is set, SetParentComponent gives it the enclosing object, its stored
//      properties go through their writers in stored order, and its own nested objects follow.
//      Event properties are bound when they are read, to the root's published method of that name.
//   3. Component references, collected while reading, are resolved in stored order once every
//      component exists, so a reference may name a component stored further down.
//   4. Loaded runs on the root, then on every created component in stored order; afterwards
//      csLoading is cleared on all of them, whatever their Loaded overrides did.
// A component therefore sees, while still loading, the insertion of each component created after
// it; the last component of a form sees none.
//
// Before anything is created the whole text is parsed and checked against the class tables
// (classes, property names, value kinds, enumeration names, duplicate names, references, and for
// ReadRootComponent the root's methods), so most faults touch nothing. Faults only visible on live
// objects (properties of collection items and sub-objects, a writer that raises) destroy every
// component created so far. Every fault is an EReadError whose message names the source, the line
// and what is wrong.
#pragma once

#include <string>

#include "platform/toolkit/Component.h"

namespace qf {

// Reads a definition into an existing root (a form). The outer object's class must be Root's
// class; its name becomes Root's name, its properties Root's properties, and every nested object
// is created owned by Root. On failure the root survives with its original name and out of
// csLoading, but properties applied before the fault stay applied: the caller decides whether to
// keep it.
void ReadRootComponent(TComponent* Root, const std::string& Text, const std::string& SourceName);

// Reads a definition as a new component of the registered class it names, owned by Owner (which
// may be nullptr). The new component is the root of the load: it owns the nested objects, and
// references and event handlers are looked up on it. On failure nothing created is left behind.
TComponent* ReadComponent(const std::string& Text, TComponent* Owner, const std::string& SourceName);

}  // namespace qf
