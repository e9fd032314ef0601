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

// ---- Edit ---------------------------------------------------------------------------------------

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TCustomEdit : public TWinControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomEdit(TComponent* AOwner);

  std::string Text() const override;
  void SetText(const std::string& Value) override;
  // 0 = no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // The caret (SelStart) and the selected characters after it.
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  std::string SelText() const;
  void SelectAll();
  void Clear() { SetText(""); }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  char32_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char32_t Value);

  TNotifyEvent OnChange;

  // Named for assistive technology by the label beside it (FindLabelFor), else by its Name.
  std::string AccessibleName() const override;

 protected:
  // The text changed; raises OnChange.
  virtual void Change();
  // Refuses every change by the user (typing, deleting, pasting, dropping) for as long as a
  // data-aware edit cannot store one, without touching the published ReadOnly.
  void SetInputLocked(bool Value);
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

class TEdit : public TCustomEdit {
  T_DECLARE_CLASS()

 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---- Combo box ----------------------------------------------------------------------------------

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
const TEnumInfo& ComboBoxStyleInfo();

class TCustomComboBox : public TWinControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  std::string Text() const override;
  void SetText(const std::string& Value) override;
  // The list of choices; owned by the combo box. SetItems copies Value.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  // -1 = no item chosen.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value);
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  int SelStart() const;
  void SetSelStart(int Value);
  int SelLength() const;
  void SetSelLength(int Value);
  void Clear();

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;

  // As the edit's: the label beside it, else its Name.
  std::string AccessibleName() const override;

 protected:
  virtual void Change();
  virtual void Select();
  virtual void DropDown();

 private:
  friend class TControlBridge;
  std::unique_ptr<TStrings> FItems;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  int FMaxLength = 0;
};

class TComboBox : public TCustomComboBox {
  T_DECLARE_CLASS()

 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---- Button -------------------------------------------------------------------------------------

// A push button. Click raises OnClick; a ModalResult other than mrNone then closes a modal form
// with that result. Default buttons answer Enter, Cancel buttons Escape within their form.
class TButton : public TWinControl {
  T_DECLARE_CLASS()

 public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }

  void Click() override;

 protected:
  void TextChanged() override;

 private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

// ---- Label --------------------------------------------------------------------------------------

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A non-windowed text. With AutoSize (the default) its width and height follow the text in the
// label's font (after loading, when the caption or the font changes); with taRightJustify the
// right edge stays put. A single '&' marks an accelerator and is not drawn ("&&" draws one '&').
class TCustomLabel : public TGraphicControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomLabel(TComponent* AOwner);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Recomputes the bounds from the text when AutoSize is on.
  void AdjustBounds();

  // A label, named by the text it shows.
  TAccessibleRole AccessibleRole() const override { return arLabel; }
  std::string AccessibleName() const override { return DisplayText(); }

 protected:
  void TextChanged() override;
  void FontChanged() override;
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

class TLabel : public TCustomLabel {
  T_DECLARE_CLASS()

 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// The label that names Control for assistive technology: a label of Control's parent whose
// FocusControl is Control; otherwise the nearest visible label of that parent that ends at
// Control's left edge (a few pixels of overlap allowed) on the same line. nullptr when none.
TCustomLabel* FindLabelFor(const TWinControl* Control);

// ---- Group box ----------------------------------------------------------------------------------

// A framed container with its caption in the frame. Aligned children share the area inside the
// frame, below the caption.
class TCustomGroupBox : public TCustomControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  TRect AlignRect() const override;
  void Paint() override;

  // A group, named by its caption.
  TAccessibleRole AccessibleRole() const override { return arGrouping; }
  std::string AccessibleName() const override { return Caption(); }

 protected:
  void TextChanged() override {
    Invalidate();
    AccessibleChanged();
  }
};

class TGroupBox : public TCustomGroupBox {
  T_DECLARE_CLASS()

 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

const TEnumInfo& TextLayoutInfo();
