/*
 * Builds the published-property entries that control classes share, picked by name. Build maps
 * each name to a typed TPropInfo over TControl's or TWinControl's getters and setters. It adds the
 * rules that decide whether a value is written out. CommonProp may replace the ordinal default
 * before the entry goes into a class's table.
 */
#include "platform/toolkit/ControlProps.h"

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Menus.h"

namespace qf {

namespace {

// Makes an empty string not stored. The getter is copied into the lambda, so the rule does not
// depend on P's later copies.
TPropInfo NonEmptyString(TPropInfo P) {
  auto Get = P.GetStr;
  P.IsStored = [Get](TPersistent& O) { return !Get(O).empty(); };
  return P;
}

// One string compare per name, in order. Caption and Text both map to Text and SetText, so the two
// names edit one value.
TPropInfo Build(const std::string& Name) {
  using C = TControl;
  using W = TWinControl;
  if (Name == "Left") return IntProperty<C>(Name, &C::Left, &C::SetLeft);
  if (Name == "Top") return IntProperty<C>(Name, &C::Top, &C::SetTop);
  if (Name == "Width") return IntProperty<C>(Name, &C::Width, &C::SetWidth);
  if (Name == "Height") return IntProperty<C>(Name, &C::Height, &C::SetHeight);
  if (Name == "Align") return EnumProperty<C, TAlign>(Name, AlignInfo(), &C::Align, &C::SetAlign, alNone);
  if (Name == "Caption" || Name == "Text")
    return NonEmptyString(StringProperty<C>(Name, &C::Text, &C::SetText));
  if (Name == "Color") {
    // The colour is published as an integer through ColorToInt and cast back on write. It is not
    // stored while ParentColor is true, because the parent then supplies it.
    TPropInfo P = IntProperty<C>(
        Name, [](C& O) { return ColorToInt(O.Color()); }, [](C& O, int V) { O.SetColor(static_cast<TColor>(V)); });
    P.IsStored = [](TPersistent& O) { return !static_cast<C&>(O).ParentColor(); };
    return WithColorIdents(P);
  }
  if (Name == "Enabled") return BoolProperty<C>(Name, &C::Enabled, &C::SetEnabled, true);
  if (Name == "Font") {
    TPropInfo P = PersistentProperty<C>(Name, &C::Font);
    // Likewise the font is not stored while it follows the parent.
    P.IsStored = [](TPersistent& O) { return !static_cast<C&>(O).ParentFont(); };
    return P;
  }
  if (Name == "Hint") return NonEmptyString(StringProperty<C>(Name, &C::Hint, &C::SetHint));
  if (Name == "ImeName") return NonEmptyString(StringProperty<W>(Name, &W::ImeName, &W::SetImeName));
  if (Name == "ParentColor") return BoolProperty<C>(Name, &C::ParentColor, &C::SetParentColor, true);
  if (Name == "ParentFont") return BoolProperty<C>(Name, &C::ParentFont, &C::SetParentFont, true);
  if (Name == "PopupMenu") return ComponentProperty<C, TPopupMenu>(Name, &C::PopupMenu, &C::SetPopupMenu);
  if (Name == "ShowHint") return BoolProperty<C>(Name, &C::ShowHint, &C::SetShowHint, false);
  if (Name == "TabOrder") return IntProperty<W>(Name, &W::TabOrder, &W::SetTabOrder);
  if (Name == "TabStop") return BoolProperty<W>(Name, &W::TabStop, &W::SetTabStop, false);
  if (Name == "Visible") return BoolProperty<C>(Name, &C::Visible, &C::SetVisible, true);
  if (Name == "OnClick") return EventProperty<C>(Name, &C::OnClick);
  if (Name == "OnDblClick") return EventProperty<C>(Name, &C::OnDblClick);
  if (Name == "OnMouseDown") return EventProperty<C>(Name, &C::OnMouseDown);
  if (Name == "OnMouseUp") return EventProperty<C>(Name, &C::OnMouseUp);
  if (Name == "OnEnter") return EventProperty<W>(Name, &W::OnEnter);
  if (Name == "OnExit") return EventProperty<W>(Name, &W::OnExit);
  if (Name == "OnKeyDown") return EventProperty<W>(Name, &W::OnKeyDown);
  if (Name == "OnKeyPress") return EventProperty<W>(Name, &W::OnKeyPress);
  if (Name == "OnKeyUp") return EventProperty<W>(Name, &W::OnKeyUp);
  // Any name outside the list throws, naming it.
  throw Exception("No common control property " + Name);
}

}  // namespace

TPropInfo CommonProp(const std::string& Name, std::optional<int64_t> Default) {
  TPropInfo P = Build(Name);
  // Given a Default, it replaces the one Build set; CommonProp("TabStop", 1) makes TabStop default
  // to true instead of false.
  if (Default) P.DefaultOrd = *Default;
  return P;
}

}  // namespace qf
