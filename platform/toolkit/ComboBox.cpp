/*
 * Implements the combo box control over a QComboBox. TCustomComboBox creates the platform widget
 * in its constructor, passes text, selection and style straight to it, and turns the widget's
 * activated and textEdited signals into Click, Select and Change calls, but only while the control
 * is still live. Its item list is a TComboItems, a TStrings that reads and writes the widget's own
 * entries and keeps a parallel vector of objects in step on every insert, delete and clear.
 * TComboBox::StaticClass publishes the properties and events that a stored form can set.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

// The names of the TComboBoxStyle values, which the Style property below uses to read and write
// them.
const TEnumInfo& ComboBoxStyleInfo() {
  static const TEnumInfo Info{"TComboBoxStyle",
                              {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
  return Info;
}

namespace {

// The combo box's list, kept in the platform widget itself; objects ride alongside.
class TComboItems : public TStrings {
 public:
  // Holds no texts of its own: the count, texts and selection all come from the owner's widget,
  // and FObjects keeps one slot per widget entry at the same index.
  explicit TComboItems(TCustomComboBox* Owner) : FOwner(Owner) {}

  int Count() const override { return Box()->count(); }
  std::string Get(int Index) const override {
    Check(Index);
    return FromQString(Box()->itemText(Index));
  }
  void Put(int Index, const std::string& S) override {
    Check(Index);
    Box()->setItemText(Index, ToQString(S));
  }
  TObject* GetObject(int Index) const override {
    Check(Index);
    return FObjects[static_cast<size_t>(Index)];
  }
  void PutObject(int Index, TObject* AObject) override {
    Check(Index);
    FObjects[static_cast<size_t>(Index)] = AObject;
  }
  void Insert(int Index, const std::string& S) override {
    // Index may equal Count, which appends; Check allows only existing indices.
    if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    QComboBox* B = Box();
    // Inserting into an empty list must not pick the new item; the text stays as it was.
    QString Text = B->currentText();
    // Current is -1 when nothing is selected, as in an empty list. QComboBox selects the first
    // item inserted into an empty list, so the lines below put index -1 back and restore the edit
    // text that this selection replaced.
    int Current = B->currentIndex();
    B->insertItem(Index, ToQString(S));
    // Keeps the object slot at the same index as the new text; the new entry starts with no
    // object.
    FObjects.insert(FObjects.begin() + Index, nullptr);
    if (Current < 0) {
      B->setCurrentIndex(-1);
      if (B->isEditable()) B->setEditText(Text);
    }
  }
  void Delete(int Index) override {
    Check(Index);
    Box()->removeItem(Index);
    FObjects.erase(FObjects.begin() + Index);
  }
  // Clearing the list keeps the text in the edit part.
  void Clear() override {
    QComboBox* B = Box();
    // Saved before clear(), which drops the current item and its text; only an editable box can
    // show the saved text again.
    QString Text = B->currentText();
    B->clear();
    FObjects.clear();
    if (B->isEditable()) B->setEditText(Text);
  }

 private:
  // WidgetAs reaches the QComboBox through the owner's handle; every member of this class goes
  // through it.
  QComboBox* Box() const { return WidgetAs<QComboBox>(FOwner); }
  void Check(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  }
  TCustomComboBox* FOwner;
  std::vector<TObject*> FObjects;
};

}  // namespace

// Publishes no properties of its own; TComboBox below lists them.
const TClassInfo& TCustomComboBox::StaticClass() {
  static const TClassInfo Info{"TCustomComboBox", &TWinControl::StaticClass(), {}, {}, {}};
  return Info;
}

const TClassInfo& TComboBox::StaticClass() {
  using B = TCustomComboBox;
  // Built once, on the first call, by a lambda that runs at once, so CreateComponent can be set
  // after the aggregate initialisation.
  static const TClassInfo Info = [] {
    TClassInfo I{"TComboBox",
                 &TCustomComboBox::StaticClass(),
                 {
                     EnumProperty<B, TComboBoxStyle>("Style", ComboBoxStyleInfo(), &B::Style, &B::SetStyle, csDropDown),
                     CommonProp("Align", alNone),
                     CommonProp("Color", ColorToInt(clWindow)),
                     IntProperty<B>("DropDownCount", &B::DropDownCount, &B::SetDropDownCount, 8),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("ImeName"),
                     IntProperty<B>("MaxLength", &B::MaxLength, &B::SetMaxLength, 0),
                     CommonProp("ParentColor", false),
                     CommonProp("ParentFont"),
                     CommonProp("PopupMenu"),
                     CommonProp("ShowHint"),
                     CommonProp("TabOrder"),
                     CommonProp("TabStop", true),
                     CommonProp("Text"),
                     CommonProp("Visible"),
                     EventProperty<B>("OnChange", &B::OnChange),
                     CommonProp("OnClick"),
                     EventProperty<B>("OnDropDown", &B::OnDropDown),
                     CommonProp("OnEnter"),
                     CommonProp("OnExit"),
                     CommonProp("OnKeyDown"),
                     CommonProp("OnKeyPress"),
                     CommonProp("OnKeyUp"),
                     EventProperty<B>("OnSelect", &B::OnSelect),
                     StringsProperty<B>("Items", &B::Items, &B::SetItems),
                 },
                 {},
                 {}};
    // Lets the stored-form reader build a TComboBox from its class description.
    I.CreateComponent = [](TComponent* AOwner) { return new TComboBox(AOwner); };
    return I;
  }();
  return Info;
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  // The widget must exist before FItems and before every setter below, since each of them reaches
  // it through WidgetAs.
  SetHandle(MakeHandle<QComboBox>(this));
  FItems = std::make_unique<TComboItems>(this);
  auto* W = WidgetAs<QComboBox>(this);
  W->setFocusPolicy(Qt::StrongFocus);
  // NoInsert keeps Enter in the edit part from adding the typed text as a new item, so the list
  // changes only through Items.
  W->setInsertPolicy(QComboBox::NoInsert);
  W->setMaxVisibleItems(FDropDownCount);
  // activated fires on a user's choice from the list. The Live check skips the handlers once the
  // control's link is gone. Click runs before Select, so OnClick sees the new ItemIndex before
  // OnSelect or OnChange does.
  QObject::connect(W, &QComboBox::activated, W, [this](int) {
    if (TControlBridge::Live(LinkOf(this)) == nullptr) return;
    GuardCall([this] {
      Click();
      Select();
    });
  });
  // SetStyle makes the widget editable and attaches the line-edit validator and the textEdited
  // handler; the constructor relies on it for both.
  SetStyle(csDropDown);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // Default size is 145 by 21 at the origin.
  SetBounds(0, 0, 145, 21);
}

TCustomComboBox::~TCustomComboBox() { Destroying(); }

std::string TCustomComboBox::Text() const { return FromQString(WidgetAs<QComboBox>(this)->currentText()); }

void TCustomComboBox::SetText(const std::string& Value) {
  auto* W = WidgetAs<QComboBox>(this);
  // An editable box takes any text. A list-only box can show only an existing item, so the text
  // selects the first exact, case-sensitive match, and findText's -1 for no match clears the
  // selection.
  if (W->isEditable())
    W->setEditText(ToQString(Value));
  else
    W->setCurrentIndex(W->findText(ToQString(Value), Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

int TCustomComboBox::ItemIndex() const { return WidgetAs<QComboBox>(this)->currentIndex(); }

void TCustomComboBox::SetItemIndex(int Value) {
  auto* W = WidgetAs<QComboBox>(this);
  // Anything outside -1..Count-1 becomes -1; for example, 5 in a 3-item list selects nothing. With
  // no selection, an editable box also empties its text.
  if (Value < -1 || Value >= W->count()) Value = -1;
  W->setCurrentIndex(Value);
  if (Value < 0 && W->isEditable()) W->setEditText(QString());
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  auto* W = WidgetAs<QComboBox>(this);
  // csDropDown and csSimple have an edit part; csDropDownList and the owner-draw styles do not.
  bool Editable = Value == csDropDown || Value == csSimple;
  // Stops when the editability is unchanged and a line edit exists, so the validator and the
  // textEdited connection are not attached twice to the same line edit.
  if (W->isEditable() == Editable && W->lineEdit() != nullptr) return;
  W->setEditable(Editable);
  // Each new line edit gets its own validator and handler. The validator is given FMaxLength's
  // address, so later SetMaxLength calls reach it without rebuilding it.
  if (QLineEdit* E = W->lineEdit()) {
    E->setValidator(NewMaxLengthValidator(E, &FMaxLength));
    // textEdited fires only on user typing, so SetText and changes to Items raise no Change.
    QObject::connect(E, &QLineEdit::textEdited, W, [this](const QString&) {
      if (TControlBridge::Live(LinkOf(this)) == nullptr) return;
      GuardCall([this] { Change(); });
    });
  }
}

void TCustomComboBox::SetDropDownCount(int Value) {
  FDropDownCount = Value;
  // The value is stored as given, but the widget gets at least 1; for example, 0 shows one row.
  WidgetAs<QComboBox>(this)->setMaxVisibleItems(std::max(Value, 1));
}

bool TCustomComboBox::DroppedDown() const {
  auto* W = WidgetAs<QComboBox>(this);
  return W->view() != nullptr && W->view()->isVisible();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  auto* W = WidgetAs<QComboBox>(this);
  // Acts only on an actual change. DropDown runs OnDropDown before the popup opens, so a handler
  // can fill Items first.
  if (Value == DroppedDown()) return;
  if (Value) {
    DropDown();
    W->showPopup();
  } else {
    W->hidePopup();
  }
}

// Negative lengths become 0.
void TCustomComboBox::SetMaxLength(int Value) { FMaxLength = Value < 0 ? 0 : Value; }

int TCustomComboBox::SelStart() const {
  QLineEdit* E = WidgetAs<QComboBox>(this)->lineEdit();
  if (E == nullptr) return 0;
  // Positions are counted in characters (code points), converted from Qt's UTF-16 offsets. With a
  // selection, the result is where the selection starts; otherwise it is the cursor.
  return QtPosToChar(E->text(), E->hasSelectedText() ? E->selectionStart() : E->cursorPosition());
}

void TCustomComboBox::SetSelStart(int Value) {
  if (QLineEdit* E = WidgetAs<QComboBox>(this)->lineEdit()) E->setCursorPosition(CharPosToQt(E->text(), std::max(Value, 0)));
}

int TCustomComboBox::SelLength() const {
  QLineEdit* E = WidgetAs<QComboBox>(this)->lineEdit();
  // toUcs4 counts code points, so a surrogate pair counts as one character, matching SelStart.
  return E != nullptr && E->hasSelectedText() ? static_cast<int>(E->selectedText().toUcs4().size()) : 0;
}

void TCustomComboBox::SetSelLength(int Value) {
  QLineEdit* E = WidgetAs<QComboBox>(this)->lineEdit();
  if (E == nullptr) return;
  // The selection starts at the current SelStart in characters. For example, start 2 and Value 3
  // covers characters 2, 3 and 4; both ends are converted back to UTF-16 offsets, so End - Start
  // is the UTF-16 length.
  int StartChar = SelStart();
  int Start = CharPosToQt(E->text(), StartChar);
  int End = CharPosToQt(E->text(), StartChar + std::max(Value, 0));
  E->setSelection(Start, End - Start);
}

void TCustomComboBox::Clear() {
  // Empties the list first, then the text. On a list-only box, SetText("") then finds no match and
  // clears the selection.
  FItems->Clear();
  SetText("");
}

std::string TCustomComboBox::AccessibleName() const {
  // A label linked to the control names it, trimmed; otherwise the component name is used.
  if (const TCustomLabel* L = FindLabelFor(this)) return Trim(L->AccessibleName());
  return Name();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  // Without an OnSelect handler, a list choice falls back to Change, so OnChange also hears of it.
  if (OnSelect)
    OnSelect(this);
  else
    Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

}  // namespace qf
