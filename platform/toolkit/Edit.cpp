/*
 * Wraps a QLineEdit as the toolkit's edit control. TEdit's class info lists its published
 * properties with their defaults and a factory, while TCustomEdit creates the widget handle and
 * wires its signals. Programmatic and user text changes both reach Change and so OnChange, but
 * only user edits set FModified. The length limit lives in FMaxLength, handed to a validator, and
 * read-only state combines ReadOnly with InputLocked. Selection positions are given in characters
 * and converted to and from Qt's string positions.
 */
#include <QLineEdit>
#include <QValidator>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

const TClassInfo& TCustomEdit::StaticClass() {
  static const TClassInfo Info{"TCustomEdit", &TWinControl::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TEdit::StaticClass() {
  using E = TCustomEdit;
  // Built once by an immediately invoked lambda, because CreateComponent is set after the
  // aggregate is constructed.
  static const TClassInfo Info = [] {
    TClassInfo I{"TEdit",
                 &TCustomEdit::StaticClass(),
                 {
                     CommonProp("Align", alNone),
                     BoolProperty<E>("AutoSelect", &E::AutoSelect, &E::SetAutoSelect, true),
                     CommonProp("Color", ColorToInt(clWindow)),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("Hint"),
                     CommonProp("ImeName"),
                     IntProperty<E>("MaxLength", &E::MaxLength, &E::SetMaxLength, 0),
                     CommonProp("ParentColor", false),
                     CommonProp("ParentFont"),
                     CommonProp("PopupMenu"),
                     BoolProperty<E>("ReadOnly", &E::ReadOnly, &E::SetReadOnly, false),
                     CommonProp("ShowHint"),
                     CommonProp("TabOrder"),
                     CommonProp("TabStop", true),
                     CommonProp("Text"),
                     CommonProp("Visible"),
                     EventProperty<E>("OnChange", &E::OnChange),
                     CommonProp("OnClick"),
                     CommonProp("OnDblClick"),
                     CommonProp("OnEnter"),
                     CommonProp("OnExit"),
                     CommonProp("OnKeyDown"),
                     CommonProp("OnKeyPress"),
                     CommonProp("OnKeyUp"),
                     CommonProp("OnMouseDown"),
                     CommonProp("OnMouseUp"),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TEdit(AOwner); };
    return I;
  }();
  return Info;
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetHandle(MakeHandle<QLineEdit>(this));
  auto* W = WidgetAs<QLineEdit>(this);
  // SetMaxLength only stores FMaxLength, so the widget's own limit stays fixed and the validator
  // gets that field's address instead.
  W->setMaxLength(32767);
  W->setValidator(NewMaxLengthValidator(W, &FMaxLength));
  W->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(W, &QLineEdit::textChanged, W, [this](const QString&) {
    // textChanged also fires for SetText; the handler does nothing while the form is loading or
    // once the link is no longer live.
    if (TControlBridge::Live(LinkOf(this)) == nullptr || IsLoading()) return;
    GuardCall([this] { Change(); });
  });
  // textEdited fires only for the person's edits, so text set from code leaves FModified as it
  // was.
  QObject::connect(W, &QLineEdit::textEdited, W, [this](const QString&) { FModified = true; });
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

std::string TCustomEdit::Text() const { return FromQString(WidgetAs<QLineEdit>(this)->text()); }

void TCustomEdit::SetText(const std::string& Value) {
  auto* W = WidgetAs<QLineEdit>(this);
  QString V = ToQString(Value);
  // Setting the same text again returns early, so it fires no textChanged and no OnChange.
  if (V == W->text()) return;
  W->setText(V);
}

// A negative length is stored as 0.
void TCustomEdit::SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  // The widget stays read-only while either flag is set: ReadOnly false with InputLocked true is
  // still read-only.
  WidgetAs<QLineEdit>(this)->setReadOnly(FReadOnly || FInputLocked);
}

void TCustomEdit::SetInputLocked(bool Value) {
  FInputLocked = Value;
  WidgetAs<QLineEdit>(this)->setReadOnly(FReadOnly || FInputLocked);
}

int TCustomEdit::SelStart() const {
  auto* W = WidgetAs<QLineEdit>(this);
  // The anchor is the selection start when text is selected, else the cursor.
  int Pos = W->hasSelectedText() ? W->selectionStart() : W->cursorPosition();
  return QtPosToChar(W->text(), Pos);
}

void TCustomEdit::SetSelStart(int Value) {
  auto* W = WidgetAs<QLineEdit>(this);
  W->setCursorPosition(CharPosToQt(W->text(), std::max(Value, 0)));
}

int TCustomEdit::SelLength() const {
  auto* W = WidgetAs<QLineEdit>(this);
  // Counts code points, not UTF-16 units, matching the character positions of SelStart.
  return W->hasSelectedText() ? static_cast<int>(W->selectedText().toUcs4().size()) : 0;
}

void TCustomEdit::SetSelLength(int Value) {
  auto* W = WidgetAs<QLineEdit>(this);
  QString T = W->text();
  int StartChar = SelStart();
  int Start = CharPosToQt(T, StartChar);
  // The end is computed in characters before conversion, so a character stored as a surrogate pair
  // counts as one.
  int End = CharPosToQt(T, StartChar + std::max(Value, 0));
  W->setSelection(Start, End - Start);
}

std::string TCustomEdit::SelText() const { return FromQString(WidgetAs<QLineEdit>(this)->selectedText()); }

void TCustomEdit::SelectAll() { WidgetAs<QLineEdit>(this)->selectAll(); }

void TCustomEdit::SetPasswordChar(char32_t Value) {
  FPasswordChar = Value;
  // Any nonzero character switches to password echo; 0 shows the text.
  WidgetAs<QLineEdit>(this)->setEchoMode(Value != 0 ? QLineEdit::Password : QLineEdit::Normal);
}

std::string TCustomEdit::AccessibleName() const {
  // A label found for this edit names it, trimmed; otherwise the component's Name does.
  if (const TCustomLabel* L = FindLabelFor(this)) return Trim(L->AccessibleName());
  return Name();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

}  // namespace qf
