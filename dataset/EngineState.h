// Small helpers for the engine's record state, shared by the data set and the controls.
//
// Each call asks the engine's GetState anew: the components compare the state once per test and
// never keep it, because an event handler or engine notification may change it between tests.
#pragma once

#include "engine/FileDataSet.h"

namespace qf {

// True when Engine's record state (GetState) is State: "Browse", "Edit", "Insert" or "Inactive".
inline bool StateIs(IFileDataSet& Engine, const char* State) { return Engine.GetState() == TEngineValue(State); }

}  // namespace qf
