// TControl and TWinControl: the control tree that every visual component lives in.
//
// A control has at most one parent (a TWinControl) and is one of that parent's child controls;
// the parent lists its non-windowed children first and its windowed ones after them, each group
// in insertion order, as the toolkit does. A windowed control (TWinControl) can take the input
// focus and has a place in its parent's tab order; a non-windowed one (TLabel, TGraphicControl)
// has neither. Parenthood is not ownership: the owner (TComponent) frees a control, but a
// windowed control that is destroyed frees the child controls it still holds first, each of which
// leaves its owner on the way (so the owner's components hear the removal notice).
//
// Each control drives one widget of the platform. Bounds are in pixels relative to the parent's
// client origin and are exact: what is stored is what is set. Input reaches the overridable
// handlers in this order for a key: KeyDown (Key = 0 stops the control's own handling of that
// key), then KeyPress for each character the key produces (Key = 0 swallows the character, a
// changed Key is inserted instead); for the mouse: MouseDown, then the control's own handling,
// then Click when the button is released over the control. Focus changes raise OnExit on the
// control that loses the focus, then OnEnter on the one that gains it. An exception that leaves
// any of these is shown by Application->HandleException and never reaches the platform.
//
// While csLoading, alignment waits and TabOrder only records the wanted place; Loaded aligns the
// children and puts the tab order in place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/Component.h"
#include "platform/toolkit/Graphics.h"

class TWinControl;
class TPopupMenu;
class TAccessibleTable;
struct TClassInfo;
struct TEnumInfo;
struct TControlHandle;  // the control's widget; defined inside the toolkit
class TControlBridge;   // the toolkit's platform side

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The mouse pointer's shape over a control: the platform's arrow, or the left-right arrows of a
// border that can be dragged.
enum TCursor { crDefault, crHSplit };

// What a control is, as assistive technology (a screen reader) is told. arDefault leaves it to
// the platform widget's own role (an edit is an editable text, a button a push button, ...).
enum TAccessibleRole {
  arDefault,
  arFrame,
  arLabel,
  arEditableText,
  arComboBox,
  arPushButton,
  arGrouping,
  arRadioButton,
  arPanel,
  arTable,
  arColumnHeader,
  arCell,
};

enum TShiftStateFlag : uint32_t {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TShiftState = uint32_t;

// Virtual key codes as the toolkit numbers them. Letters and digits are their upper-case
// character codes ('A' = 65, '0' = 48).
constexpr uint16_t VK_BACK = 8;
constexpr uint16_t VK_TAB = 9;
constexpr uint16_t VK_RETURN = 13;
constexpr uint16_t VK_SHIFT = 16;
constexpr uint16_t VK_CONTROL = 17;
constexpr uint16_t VK_MENU = 18;
constexpr uint16_t VK_PAUSE = 19;
constexpr uint16_t VK_CAPITAL = 20;
constexpr uint16_t VK_ESCAPE = 27;
constexpr uint16_t VK_SPACE = 32;
constexpr uint16_t VK_PRIOR = 33;
constexpr uint16_t VK_NEXT = 34;
constexpr uint16_t VK_END = 35;
constexpr uint16_t VK_HOME = 36;
constexpr uint16_t VK_LEFT = 37;
constexpr uint16_t VK_UP = 38;
constexpr uint16_t VK_RIGHT = 39;
constexpr uint16_t VK_DOWN = 40;
constexpr uint16_t VK_SNAPSHOT = 44;
constexpr uint16_t VK_INSERT = 45;
constexpr uint16_t VK_DELETE = 46;
constexpr uint16_t VK_APPS = 93;
constexpr uint16_t VK_NUMPAD0 = 96;
constexpr uint16_t VK_MULTIPLY = 106;
constexpr uint16_t VK_ADD = 107;
constexpr uint16_t VK_SUBTRACT = 109;
constexpr uint16_t VK_DECIMAL = 110;
constexpr uint16_t VK_DIVIDE = 111;
constexpr uint16_t VK_F1 = 112;
constexpr uint16_t VK_F2 = 113;
constexpr uint16_t VK_F3 = 114;
constexpr uint16_t VK_F4 = 115;
constexpr uint16_t VK_F5 = 116;
constexpr uint16_t VK_F10 = 121;
constexpr uint16_t VK_F12 = 123;
constexpr uint16_t VK_NUMLOCK = 144;
constexpr uint16_t VK_SCROLL = 145;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, uint16_t&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char32_t&>;

// Enumeration descriptions for published properties.
const TEnumInfo& AlignInfo();
const TEnumInfo& AlignmentInfo();

// ---- TControl -----------------------------------------------------------------------------------

class TControl : public TComponent {
  T_DECLARE_CLASS()

 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  // Removes the control from its old parent's children and adds it to AParent's (nullptr: none).
  // A control without a parent is not shown.
  virtual void SetParent(TWinControl* AParent);
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Moves and sizes the control; a change of size calls Resize (not while loading) and aligns
  // the control's children, a change of an aligned control realigns its parent.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  TPoint ClientToScreen(const TPoint& P) const;
  TPoint ScreenToClient(const TPoint& P) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // True when this control and all its parents are visible and the top one is shown on screen.
  bool Showing() const;

  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);

  // Owned. Changing it makes ParentFont false; while ParentFont is true the control takes its
  // parent's font whenever that changes.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // Caption and Text are one value (the control's text); edits keep theirs in the widget.
  virtual std::string Text() const { return FText; }
  virtual void SetText(const std::string& Value);
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& Value) { SetText(Value); }

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  // Not owned; cleared when the menu is destroyed. A right click on the control pops it up.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);

  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  // What the platform's accessibility interface reports for the control. An empty name, or a
  // value that a control does not give (false), leaves it to the widget's own; a control class
  // overrides these to describe itself. AccessibleChanged tells assistive technology that the
  // name or value changed.
  virtual TAccessibleRole AccessibleRole() const { return arDefault; }
  virtual std::string AccessibleName() const { return {}; }
  virtual bool AccessibleValue([[maybe_unused]] std::string& Value) const { return false; }
  void AccessibleChanged();
  // A control that shows a table describes it here (AccessibleTable.h); nullptr for the others.
  // AccessibleTableChanged tells the toolkit that its rows, texts or current cell may have
  // changed: the difference is reported once the control's work is done (on the next turn of the
  // event loop), and only while assistive technology listens.
  virtual const TAccessibleTable* AccessibleTable() const { return nullptr; }
  void AccessibleTableChanged();

  // Schedules a repaint; Update paints what is scheduled now; Repaint does both.
  void Invalidate();
  void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // Overridable handlers. The bases raise the matching events.
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The mouse moved over the control, or anywhere while a button pressed on it is held.
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // The mouse wheel turned over the control by WheelDelta (120 a notch, positive away from the
  // person). True when the control used it; otherwise the platform handles it as usual and it
  // goes on to the parent control.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  // The platform side of the control; only the toolkit uses it.
  TControlHandle* Handle() const { return FHandle.get(); }

 protected:
  // Called after the size changed (not while loading). The base does nothing; panels and forms
  // raise OnResize.
  virtual void Resize() {}
  // Hooks run after the matching property changed.
  virtual void TextChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  // The parent's font or colour changed (or the control got a parent).
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  // Sets the font or colour without clearing ParentFont or ParentColor.
  void SetFontFromParent(const TFont& Value);
  void SetColorFromParent(TColor Value);

  // Each class that drives another kind of widget installs it from its constructor; the old one
  // is replaced and every property is applied to the new one.
  void SetHandle(std::unique_ptr<TControlHandle> Handle);
  // Applies bounds, visibility, enabled state, colour and font to the widget.
  virtual void UpdateWidget();

  // Published-property entries shared by the control classes, for their own tables.
  friend struct TControlProps;

 private:
  friend class TWinControl;
  friend class TControlBridge;
  void ApplyBounds();
  void ApplyVisible();

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FFontFromParent = false;
  std::string FText;
  std::string FHint;
  bool FShowHint = false;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  int FTag = 0;
  std::unique_ptr<TControlHandle> FHandle;
};

// ---- TWinControl --------------------------------------------------------------------------------

class TWinControl : public TControl {
  T_DECLARE_CLASS()

 public:
  explicit TWinControl(TComponent* AOwner);
  // Frees the child controls it still holds, last first.
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
  // Non-windowed children first, then windowed ones, each in insertion order.
  TControl* Controls(int Index) const;
  bool ContainsControl(const TControl* Control) const;
  void InsertControl(TControl* AControl) { AControl->SetParent(this); }
  void RemoveControl(TControl* AControl);

  // The place among the parent's windowed children in tab order (-1 without a parent). Setting
  // it moves the control there (clamped to the list) and renumbers the siblings.
  int TabOrder() const;
  void SetTabOrder(int Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // The control and all its parents are visible and enabled.
  virtual bool CanFocus() const;
  // Raises EInvalidOperation when CanFocus is false.
  virtual void SetFocus();
  bool Focused() const;
  // The windowed children in tab order, each followed at once by its own windowed descendants
  // (depth first). TabStop, visibility and enabled state do not matter here.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // The next (or previous) control after CurControl in this control's tab-order list that can
  // take the focus, wrapping around; CheckTabStop skips controls without TabStop, CheckParent
  // takes only direct children of this control. nullptr when there is none.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  // Focuses FindNextControl(CurControl, GoForward, CheckTabStop, false) when there is one.
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  // Focuses the first control in tab order, going forward (or back) from this control, that
  // lies outside it; true when there was one.
  bool SelectNextOutside(bool GoForward);

  // Tab (GoForward) or Shift+Tab pressed while this control has the focus: true when the control
  // moved the focus itself, false to let the form's tab order do it.
  virtual bool DoTabKey([[maybe_unused]] bool GoForward) { return false; }
  // The form's tab order is bringing the focus in from outside to Target, one of this control's
  // descendants: true when this control placed the focus itself instead.
  virtual bool DoTabInto([[maybe_unused]] TWinControl* Target, [[maybe_unused]] bool GoForward) { return false; }

  // Places the aligned children inside the client area: top, bottom, left, right, then client
  // aligned ones, each group by its current position.
  void Realign();
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  // The rectangle that aligned children share; panels and group boxes take their borders off.
  virtual TRect AlignRect() const;
  // Moves every child control by (DeltaX, DeltaY).
  virtual void ScrollBy(int DeltaX, int DeltaY);

  // The input method the control asks for; kept and stored, the platform chooses the method.
  const std::string& ImeName() const { return FImeName; }
  void SetImeName(const std::string& Value) { FImeName = Value; }

  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char32_t& Key);
  virtual void DoEnter();
  virtual void DoExit();

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;
  void Loaded() override;

 protected:
  // A child's bounds, visibility or alignment changed.
  virtual void ChildChanged(TControl* Child);
  void FontChanged() override;
  void ColorChanged() override;
  void SetBoundsNoRealign(int ALeft, int ATop, int AWidth, int AHeight);

 private:
  friend class TControl;
  friend class TControlBridge;
  void AlignControls(TControl* AControl);
  void FixupTabList();
  void InsertChild(TControl* AControl);
  void RemoveChild(TControl* AControl);

  std::vector<TControl*> FControls;        // non-windowed children
  std::vector<TWinControl*> FWinControls;  // windowed children, in insertion order
  std::vector<TWinControl*> FTabList;      // windowed children, in tab order
  int FTabOrder = -1;                      // the wanted place while loading
  bool FTabStop = false;
  int FAlignLevel = 0;
  bool FAligning = false;
  bool FAlignPending = false;
  std::string FImeName;
};

// ---- Custom-drawn controls ----------------------------------------------------------------------

// A non-windowed control that paints itself through Canvas.
class TGraphicControl : public TControl {
  T_DECLARE_CLASS()

 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return FCanvas.get(); }
  // Called whenever the control is drawn, with Canvas bound and its font set to Font.
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

// A windowed control that paints itself through Canvas.
class TCustomControl : public TWinControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return FCanvas.get(); }
  // Called whenever the control is drawn, with Canvas bound and its font set to Font. The
  // background is already filled with Color.
  virtual void Paint() {}

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

class EInvalidOperation : public Exception {
  using Exception::Exception;
};
