// The record engine's entry point: registers it with the component-object runtime under
// CoFileDataSet's class identifier, so CoFileDataSet::Create() makes a TRecordEngine (Engine.h).
// The demo and the tests call it once before they create data sets; calling it again is harmless.
#pragma once

// Registers the record engine as the maker of CoFileDataSet objects; call it once before the
// first TQorFileDataSet is made (in code or by a stored form). Calling it again is harmless.
void RegisterRecordEngine();
