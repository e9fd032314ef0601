// Published-property entries shared by the control classes.
//
// Each control class lists its published properties in its own table, in the order it declares
// them; the entries for properties that TControl and TWinControl implement come from here, so
// every class stores them the same way, also the component classes built on the toolkit that
// make some of the inherited properties visible.
#pragma once

#include <optional>
#include <string>

#include "platform/toolkit/TypInfo.h"

namespace qf {

// Name is one of: Left Top Width Height Align Caption Color Enabled Font Hint ImeName
// ParentColor ParentFont PopupMenu ShowHint TabOrder TabStop Text Visible OnClick OnDblClick
// OnMouseDown OnMouseUp OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp. Default is the class's
// default of an ordinal property (Color, TabStop, ...); Color is stored only without
// ParentColor and Font only without ParentFont.
TPropInfo CommonProp(const std::string& Name, std::optional<int64_t> Default = std::nullopt);

}  // namespace qf
