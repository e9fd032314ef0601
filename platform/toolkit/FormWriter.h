// The stored-form writer: the text of a form definition (grammar in FormSyntax.h) from live
// components, which ReadRootComponent reads back to the same components and properties.
//
// Each object lists its published properties in published order (TClassInfo::AllProperties),
// then its nested objects. A property is left out when its IsStored says so, when it is an
// ordinal equal to its declared default, when it is an unassigned event or an empty reference;
// strings, string lists and collections are always written. Sub-objects are written as dotted
// names (Font.Height = -11). An integer that has a name for its property (IntToIdent) is written
// by that name (Color = clBtnFace). The objects nested under a component are those its GetChildren
// gives, restricted to components owned by the root. Blocks are indented by two spaces; the text
// ends with a line break.
#pragma once

#include <string>

#include "platform/toolkit/Component.h"

namespace qf {

// The definition text of Root and the components it owns, as described above. Throws
// EConvertError when Root is null, a property's value cannot be written (an enumeration without
// a table of names) or a reference names a component without a name.
std::string WriteRootComponent(TComponent* Root);

}  // namespace qf
