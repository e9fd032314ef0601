// The standard controls: single-line edit, combo box, push button, label and group box.
//
// Each is a TControl (see Controls.h) driving one platform widget. The edit and the combo box
// keep their text in the widget; OnChange of the edit follows every change of its text, by the
// user or by code (not while loading); OnChange of the combo box follows only the user's typing
// and choosing. Positions and lengths of text (SelStart, SelLength, MaxLength) count characters,
// not bytes.
#pragma once

#include <memory>
#include <string>

#include "platform/toolkit/Controls.h"
#include "platform/toolkit/Strings.h"

namespace qf {

// ---- Edit ---------------------------------------------------------------------------------------

// Letter case an edit could force on its text. No edit has the property: the type is kept for
// programs that name it, and nothing in the toolkit reads it.
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A single-line edit (see the file notes); TEdit publishes its properties.
class TCustomEdit : public TWinControl {
  T_DECLARE_CLASS()

 public:
  // An empty 121 by 21 edit in the window colour, a tab stop.
  explicit TCustomEdit(TComponent* AOwner);

  // The text in the edit.
  std::string Text() const override;
  // Replaces the text (the same text changes nothing); a change raises OnChange, outside loading.
  // Neither MaxLength nor ReadOnly limits it.
  void SetText(const std::string& Value) override;
  // The most characters the user may type or paste (0 = no limit, a negative value is taken as
  // 0). A longer text set by code stays, and the user may still shorten it.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  // Does the edit refuse the user's changes (default false)? Code may still set the text.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // The caret (SelStart) and the selected characters after it. SelStart is the start of the
  // selection, or the caret when nothing is selected; setting it (a negative value is 0) moves the
  // caret there and drops the selection.
  int SelStart() const;
  void SetSelStart(int Value);
  // The number of characters selected (0 without a selection); setting it selects that many from
  // SelStart on, as far as the text goes.
  int SelLength() const;
  void SetSelLength(int Value);
  // The selected text; empty without a selection.
  std::string SelText() const;
  // Selects the whole text.
  void SelectAll();
  // Empties the text, as SetText with an empty string.
  void Clear() { SetText(""); }
  // Has the user changed the text? Set by each edit of the user's, never by SetText, and cleared
  // only by SetModified(false).
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // Select the whole text on entering (default true)? Kept and stored only: the platform's edit
  // selects its text when tabbed into, whatever this says.
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  // 0 (the default) shows the text; any other character hides it behind the platform's own mask
  // character (not this one).
  char32_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char32_t Value);

  // After every change of the text, by the user or by code, outside loading. An exception from
  // the handler goes to Application->HandleException, not to the code that set the text.
  TNotifyEvent OnChange;

  // Named for assistive technology by the label beside it (FindLabelFor), else by its Name.
  std::string AccessibleName() const override;

 protected:
  // The text changed; raises OnChange.
  virtual void Change();
  // Refuses every change by the user (typing, deleting, pasting, dropping) for as long as a
  // data-aware edit cannot store one, without touching the published ReadOnly.
  void SetInputLocked(bool Value);
  // Is the user's input locked (SetInputLocked)?
  bool InputLocked() const { return FInputLocked; }

 private:
  friend class TControlBridge;
  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FInputLocked = false;
  bool FModified = false;
  bool FAutoSelect = true;
  char32_t FPasswordChar = 0;
};

// An edit with its properties published, as stored forms hold them.
class TEdit : public TCustomEdit {
  T_DECLARE_CLASS()

 public:
  // As TCustomEdit.
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---- Combo box ----------------------------------------------------------------------------------

// csDropDown and csSimple: the text can be typed, and a list drops down (csSimple shows no list of
// its own below); csDropDownList, csOwnerDrawFixed and csOwnerDrawVariable: the text is one of
// the items, chosen from the list, which the platform draws (no owner drawing).
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
// The name table of TComboBoxStyle, as stored forms write it.
const TEnumInfo& ComboBoxStyleInfo();

// A combo box (see the file notes): an edit or a choice with a list of items below it; TComboBox
// publishes its properties.
class TCustomComboBox : public TWinControl {
  T_DECLARE_CLASS()

 public:
  // An empty 145 by 21 csDropDown combo box in the window colour, a tab stop.
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  // The text shown: what is typed in the edit part, or the chosen item's text.
  std::string Text() const override;
  // Typeable styles: sets the edit part's text. The others: chooses the first item of exactly that
  // text (letter case counts), or no item. Raises no event.
  void SetText(const std::string& Value) override;
  // The list of choices; owned by the combo box. SetItems copies Value. An index outside the list
  // raises EListError; clearing the list keeps the typed text.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  // The chosen item, -1 = no item chosen. Setting an index outside the list chooses none, and
  // empties the edit part of a typeable style. Raises no event.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  // The kind of combo box (default csDropDown).
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  // The most items the dropped list shows at once (default 8; below 1 counts as 1).
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value);
  // Is the list dropped down? Setting true calls DropDown (OnDropDown), then opens it; false closes
  // it.
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  // The most characters the user may type in the edit part, as TCustomEdit::MaxLength.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  // The caret or selection start in the edit part, as TCustomEdit::SelStart; 0, and ignored, in
  // the styles without one.
  int SelStart() const;
  void SetSelStart(int Value);
  // The selected characters of the edit part, as TCustomEdit::SelLength; 0, and ignored, in the
  // styles without one.
  int SelLength() const;
  void SetSelLength(int Value);
  // Removes every item and empties the text.
  void Clear();

  // After the user typed in the edit part, and after a choice from the list when OnSelect is not
  // assigned; never for changes made by code.
  TNotifyEvent OnChange;
  // After the user chose an item from the list (OnClick first).
  TNotifyEvent OnSelect;
  // Before the list opens through SetDroppedDown(true); the user's opening it does not raise it.
  TNotifyEvent OnDropDown;

  // As the edit's: the label beside it, else its Name.
  std::string AccessibleName() const override;

 protected:
  // The user typed; raises OnChange.
  virtual void Change();
  // The user chose an item; raises OnSelect, or Change when OnSelect is not assigned.
  virtual void Select();
  // The list is about to open (SetDroppedDown); raises OnDropDown.
  virtual void DropDown();

 private:
  friend class TControlBridge;
  std::unique_ptr<TStrings> FItems;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  int FMaxLength = 0;
};

// A combo box with its properties published, as stored forms hold them.
class TComboBox : public TCustomComboBox {
  T_DECLARE_CLASS()

 public:
  // As TCustomComboBox.
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- Button -------------------------------------------------------------------------------------

// A push button. Click raises OnClick; a ModalResult other than mrNone then closes a modal form
// with that result. Default and Cancel are kept and stored, but the toolkit answers neither Enter
// nor Escape with them: a Default button is only drawn as the default one.
class TButton : public TWinControl {
  T_DECLARE_CLASS()

 public:
  // A 75 by 25 button without a caption, a tab stop.
  explicit TButton(TComponent* AOwner);

  // Is this the form's default button (default false)? The platform draws it as one.
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  // Is this the form's cancel button (default false)? Kept and stored only.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  // The modal result a click gives the form that holds the button (default mrNone: none).
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }

  // Raises OnClick, then, with a ModalResult other than mrNone, sets it on the button's form (which
  // ends ShowModal). When OnClick throws, the form's ModalResult is not set.
  void Click() override;

 protected:
  // The button shows the new caption.
  void TextChanged() override;

 private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

// ---- Label --------------------------------------------------------------------------------------

// Where a label's text stands vertically: at the top, in the middle or at the bottom.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A non-windowed text. With AutoSize (the default) its width and height follow the text in the
// label's font (after loading, when the caption or the font changes); with taRightJustify the
// right edge stays put. A single '&' marks an accelerator and is not drawn ("&&" draws one '&'); no
// key is bound to it.
class TCustomLabel : public TGraphicControl {
  T_DECLARE_CLASS()

 public:
  // A 65 by 17 label without a caption, auto-sized, left-justified at the top.
  explicit TCustomLabel(TComponent* AOwner);

  // Do the bounds follow the text (default true)? With WordWrap the width stays and the height
  // follows. Turning it on sizes the label at once.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // Where the text stands across the label (default taLeftJustify); writing repaints.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Where the text stands down the label (default tlTop); writing repaints.
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  // Leave the background unpainted, so the parent shows through (default false)?
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Break the text into lines at the label's width (default false)? Without it the text is one
  // line, whose font a label too narrow for it (AutoSize off) narrows to as little as three
  // quarters of its width.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Read '&' as the accelerator mark (default true)? Off, every '&' is drawn.
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // The control this label names for assistive technology (see FindLabelFor), or nullptr; it
  // becomes nullptr when that control is freed. Nothing moves the focus to it.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  // Draws the text (gray when disabled) in the label's font over its colour, unless Transparent.
  void Paint() override;
  // Sizes the label once its stored properties are read and renames the controls beside it.
  void Loaded() override;
  // Forgets FocusControl when it is freed.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Recomputes the bounds from the text when AutoSize is on (not while loading or destroying); an
  // empty text is measured as one space.
  void AdjustBounds();

  // A label, named by the text it shows.
  TAccessibleRole AccessibleRole() const override { return arLabel; }
  // The text as drawn.
  std::string AccessibleName() const override { return DisplayText(); }

 protected:
  // Resizes and repaints the label and renames the controls beside it.
  void TextChanged() override;
  // Resizes the label to the new font.
  void FontChanged() override;
  // The caption as drawn: with ShowAccelChar, a single '&' dropped and "&&" read as one '&'.
  std::string DisplayText() const;

 private:
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FTransparent = false;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

// A label with its properties published, as stored forms hold them.
class TLabel : public TCustomLabel {
  T_DECLARE_CLASS()

 public:
  // As TCustomLabel.
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// The label that names Control for assistive technology: a label of Control's parent whose
// FocusControl is Control; otherwise the nearest visible label with a caption of that parent that
// ends at Control's left edge (up to 4 pixels of overlap or 32 of gap) with its middle within
// Control's height. nullptr when none, or when Control is nullptr or has no parent.
TCustomLabel* FindLabelFor(const TWinControl* Control);

// ---- Group box ----------------------------------------------------------------------------------

// A framed container with its caption in the frame. Aligned children share the area inside the
// frame, below the caption.
class TCustomGroupBox : public TCustomControl {
  T_DECLARE_CLASS()

 public:
  // A 185 by 105 group box without a caption.
  explicit TCustomGroupBox(TComponent* AOwner);
  // The client area less 2 pixels on each side and the caption's font height at the top.
  TRect AlignRect() const override;
  // Draws the etched frame and, over it, the caption at 8 pixels from the left (gray when
  // disabled).
  void Paint() override;

  // A group, named by its caption.
  TAccessibleRole AccessibleRole() const override { return arGrouping; }
  // The caption.
  std::string AccessibleName() const override { return Caption(); }

 protected:
  // Repaints and tells assistive technology of the new name.
  void TextChanged() override {
    Invalidate();
    AccessibleChanged();
  }
};

// A group box with its properties published, as stored forms hold them.
class TGroupBox : public TCustomGroupBox {
  T_DECLARE_CLASS()

 public:
  // As TCustomGroupBox.
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// The name table of TTextLayout, as stored forms write it.
const TEnumInfo& TextLayoutInfo();

}  // namespace qf
