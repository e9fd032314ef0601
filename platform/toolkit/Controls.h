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

namespace qf {

class TWinControl;
class TPopupMenu;
class TAccessibleTable;
struct TClassInfo;
struct TEnumInfo;
struct TControlHandle;  // the control's widget; defined inside the toolkit
class TControlBridge;   // the toolkit's platform side

// Where a control stands in its parent: where its bounds put it (alNone), or stretched along one
// side of the parent's AlignRect, or over what the others leave of it (alClient).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Where text stands across its box: left, right or centre.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// The mouse button pressed or released.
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

// The bits of TShiftState: the modifier keys and mouse buttons held during an input.
enum TShiftStateFlag : uint32_t {
  ssShift = 1u << 0,   // Shift held
  ssAlt = 1u << 1,     // Alt held
  ssCtrl = 1u << 2,    // Ctrl held
  ssLeft = 1u << 3,    // the left mouse button held
  ssRight = 1u << 4,   // the right mouse button held
  ssMiddle = 1u << 5,  // the middle mouse button held
  ssDouble = 1u << 6,  // the press is a double click
};
// A set of TShiftStateFlag bits.
using TShiftState = uint32_t;

// Virtual key codes as the toolkit numbers them. Letters and digits are their upper-case
// character codes ('A' = 65, '0' = 48).
constexpr uint16_t VK_BACK = 8;  // Backspace
constexpr uint16_t VK_TAB = 9;  // Tab (Shift+Tab too)
constexpr uint16_t VK_RETURN = 13;  // Enter, on either the main keys or the keypad
constexpr uint16_t VK_SHIFT = 16;  // Shift
constexpr uint16_t VK_CONTROL = 17;  // Ctrl
constexpr uint16_t VK_MENU = 18;  // Alt
constexpr uint16_t VK_PAUSE = 19;  // Pause
constexpr uint16_t VK_CAPITAL = 20;  // Caps Lock
constexpr uint16_t VK_ESCAPE = 27;  // Escape
constexpr uint16_t VK_SPACE = 32;  // the space bar
constexpr uint16_t VK_PRIOR = 33;  // Page Up
constexpr uint16_t VK_NEXT = 34;  // Page Down
constexpr uint16_t VK_END = 35;  // End
constexpr uint16_t VK_HOME = 36;  // Home
constexpr uint16_t VK_LEFT = 37;  // left arrow
constexpr uint16_t VK_UP = 38;  // up arrow
constexpr uint16_t VK_RIGHT = 39;  // right arrow
constexpr uint16_t VK_DOWN = 40;  // down arrow
constexpr uint16_t VK_SNAPSHOT = 44;  // Print Screen
constexpr uint16_t VK_INSERT = 45;  // Insert
constexpr uint16_t VK_DELETE = 46;  // Delete
constexpr uint16_t VK_APPS = 93;  // the context menu key
constexpr uint16_t VK_NUMPAD0 = 96;  // keypad 0; keypad n is VK_NUMPAD0 + n
constexpr uint16_t VK_MULTIPLY = 106;  // keypad *
constexpr uint16_t VK_ADD = 107;  // keypad +
constexpr uint16_t VK_SUBTRACT = 109;  // keypad -
constexpr uint16_t VK_DECIMAL = 110;  // keypad decimal point
constexpr uint16_t VK_DIVIDE = 111;  // keypad /
constexpr uint16_t VK_F1 = 112;  // F1; Fn is VK_F1 + n - 1
constexpr uint16_t VK_F2 = 113;  // F2
constexpr uint16_t VK_F3 = 114;  // F3
constexpr uint16_t VK_F4 = 115;  // F4
constexpr uint16_t VK_F5 = 116;  // F5
constexpr uint16_t VK_F10 = 121;  // F10
constexpr uint16_t VK_F12 = 123;  // F12
constexpr uint16_t VK_NUMLOCK = 144;  // Num Lock
constexpr uint16_t VK_SCROLL = 145;  // Scroll Lock

// OnMouseDown and OnMouseUp (Sender, Button, Shift, X, Y), X and Y in the control's client pixels.
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
// OnKeyDown and OnKeyUp (Sender, Key, Shift): a VK_ code; setting Key to 0 stops the control's own
// handling of the key.
using TKeyEvent = TEvent<TObject*, uint16_t&, TShiftState>;
// OnKeyPress (Sender, Key): the character typed; 0 swallows it, another character is typed
// instead.
using TKeyPressEvent = TEvent<TObject*, char32_t&>;

// Enumeration descriptions for published properties.
const TEnumInfo& AlignInfo();
// The name table of TAlignment.
const TEnumInfo& AlignmentInfo();

// ---- TControl -----------------------------------------------------------------------------------

// A control (see the file notes): bounds, visibility, enabled state, colour, font, text and the
// mouse input common to every visual component.
class TControl : public TComponent {
  T_DECLARE_CLASS()

 public:
  // A visible, enabled control of size 0 at 0, 0 without a parent, taking its parent's font and
  // colour once it has one.
  explicit TControl(TComponent* AOwner);
  // Leaves its parent.
  ~TControl() override;

  // The parent control, or nullptr.
  TWinControl* Parent() const { return FParent; }
  // Removes the control from its old parent's children and adds it to AParent's (nullptr: none).
  // A control without a parent is not shown. Raises EInvalidOperation when AParent is the
  // control itself or one of its descendants.
  virtual void SetParent(TWinControl* AParent);
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  // The left edge in the parent's client pixels; written through SetBounds.
  int Left() const { return FLeft; }
  // The top edge in the parent's client pixels; written through SetBounds.
  int Top() const { return FTop; }
  // The width in pixels; written through SetBounds.
  int Width() const { return FWidth; }
  // The height in pixels; written through SetBounds.
  int Height() const { return FHeight; }
  // SetBounds with a new Left.
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  // SetBounds with a new Top.
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  // SetBounds with a new Width.
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  // SetBounds with a new Height.
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Moves and sizes the control; a change of size calls Resize (not while loading) and aligns
  // the control's children, a change of an aligned control realigns its parent.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // Left, Top, Width and Height as a rectangle in the parent's client pixels.
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  // The width of the client area; the base: Width.
  virtual int ClientWidth() const { return FWidth; }
  // The height of the client area; the base: Height.
  virtual int ClientHeight() const { return FHeight; }
  // 0, 0, ClientWidth, ClientHeight.
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
  // P in the control's client pixels as screen pixels.
  TPoint ClientToScreen(const TPoint& P) const;
  // P in screen pixels as the control's client pixels.
  TPoint ScreenToClient(const TPoint& P) const;

  // The alignment in the parent (default alNone); setting it realigns the parent, the control
  // keeping its place as far as the alignment allows.
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);

  // Is the control meant to show (default true)? Setting it shows or hides the widget, calls
  // VisibleChanged and realigns the parent when the control is aligned.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // SetVisible(true).
  void Show() { SetVisible(true); }
  // SetVisible(false).
  void Hide() { SetVisible(false); }
  // True when this control and all its parents are visible and the top one is shown on screen.
  bool Showing() const;

  // Does the control take input (default true)? Setting it enables or disables the widget and
  // calls EnabledChanged; a disabled control's text shows gray.
  bool Enabled() const { return FEnabled; }
  // Sets Enabled (see there); overridable.
  virtual void SetEnabled(bool Value);

  // The background colour (default clWindow); setting it makes ParentColor false.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Does the control take its parent's colour (default true), now and whenever that changes?
  // Setting it true takes the parent's colour at once.
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);

  // Owned. Changing it makes ParentFont false; while ParentFont is true the control takes its
  // parent's font whenever that changes.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  // Does the control take its parent's font (default true)? Setting it true takes the parent's
  // font at once.
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // Caption and Text are one value (the control's text); edits keep theirs in the widget.
  virtual std::string Text() const { return FText; }
  // Replaces the text; a change calls TextChanged.
  virtual void SetText(const std::string& Value);
  // Text.
  std::string Caption() const { return Text(); }
  // SetText.
  void SetCaption(const std::string& Value) { SetText(Value); }

  // The tooltip text, shown over the control only while ShowHint is true.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  // Does the control show its Hint as a tooltip (default false)?
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  // The mouse pointer over the control (default crDefault).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  // Not owned; cleared when the menu is destroyed. A right click on the control pops it up.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);

  // A number free for the program's use (default 0); the toolkit never reads it.
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  // What the platform's accessibility interface reports for the control. An empty name, or a
  // value that a control does not give (false), leaves it to the widget's own; a control class
  // overrides these to describe itself. AccessibleChanged tells assistive technology that the
  // name or value changed.
  virtual TAccessibleRole AccessibleRole() const { return arDefault; }
  // The name assistive technology reads; the base: empty.
  virtual std::string AccessibleName() const { return {}; }
  // Puts the control's value in Value and gives true; the base gives false.
  virtual bool AccessibleValue([[maybe_unused]] std::string& Value) const { return false; }
  // Tells assistive technology that the name or value changed.
  void AccessibleChanged();
  // A control that shows a table describes it here (AccessibleTable.h); nullptr for the others.
  // AccessibleTableChanged tells the toolkit that its rows, texts or current cell may have
  // changed: the difference is reported once the control's work is done (on the next turn of the
  // event loop), and only while assistive technology listens.
  virtual const TAccessibleTable* AccessibleTable() const { return nullptr; }
  // See AccessibleTable.
  void AccessibleTableChanged();

  // Schedules a repaint; Update paints what is scheduled now; Repaint does both. Inside a
  // scrolling control only the part within its client area is scheduled.
  void Invalidate();
  // Paints now what is scheduled in the control's window; nothing while hidden.
  void Update();
  // Paints the control now when it shows, else schedules it.
  void Repaint();
  // Repaint.
  void Refresh() { Repaint(); }
  // Puts the control's widget above its siblings'.
  void BringToFront();
  // Puts the control's widget below its siblings'.
  void SendToBack();

  // Overridable handlers. The bases raise the matching events.
  // A click (OnClick).
  virtual void Click();
  // A double click (OnDblClick).
  virtual void DblClick();
  // A mouse button went down over the control (OnMouseDown); X, Y in client pixels.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  // A mouse button went up (OnMouseUp); X, Y in client pixels.
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The mouse moved over the control, or anywhere while a button pressed on it is held. The base
  // does nothing (there is no OnMouseMove).
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // The mouse wheel turned over the control by WheelDelta (120 a notch, positive away from the
  // person). True when the control used it; otherwise the platform handles it as usual and it
  // goes on to the parent control.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, int X, int Y);

  TNotifyEvent OnClick;  // raised by Click
  TNotifyEvent OnDblClick;  // raised by DblClick
  TMouseEvent OnMouseDown;  // raised by MouseDown
  TMouseEvent OnMouseUp;  // raised by MouseUp

  // Forgets PopupMenu when it is freed.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Takes the parent's font and colour as ParentFont and ParentColor ask.
  void Loaded() override;

  // The platform side of the control; only the toolkit uses it.
  TControlHandle* Handle() const { return FHandle.get(); }

 protected:
  // Called after the size changed (not while loading). The base does nothing; panels and forms
  // raise OnResize.
  virtual void Resize() {}
  // Hooks run after the matching property changed.
  // The base repaints and calls AccessibleChanged.
  virtual void TextChanged();
  // The base gives the widget the font and repaints.
  virtual void FontChanged();
  // The base gives the widget the colour and repaints.
  virtual void ColorChanged();
  // The base does nothing.
  virtual void VisibleChanged();
  // The base does nothing.
  virtual void EnabledChanged();
  // The parent's font or colour changed (or the control got a parent): the base takes it when
  // ParentFont (ParentColor) is true.
  virtual void ParentFontChanged();
  // As ParentFontChanged, for the colour.
  virtual void ParentColorChanged();
  // Sets the font or colour without clearing ParentFont or ParentColor.
  void SetFontFromParent(const TFont& Value);
  // As SetFontFromParent, for the colour.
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

// A windowed control (see the file notes): holds child controls, aligns them, and takes the
// focus and the keys.
class TWinControl : public TControl {
  T_DECLARE_CLASS()

 public:
  // A control without children, not a tab stop.
  explicit TWinControl(TComponent* AOwner);
  // Frees the child controls it still holds, last first.
  ~TWinControl() override;

  // The number of child controls.
  int ControlCount() const { return static_cast<int>(FControls.size() + FWinControls.size()); }
  // Non-windowed children first, then windowed ones, each in insertion order. An Index outside
  // 0 .. ControlCount - 1 raises EListError.
  TControl* Controls(int Index) const;
  // Is Control this control or one of its descendants?
  bool ContainsControl(const TControl* Control) const;
  // AControl->SetParent(this).
  void InsertControl(TControl* AControl) { AControl->SetParent(this); }
  // Takes AControl out of the children (its parent becomes nullptr); a control that is not a
  // child is left alone.
  void RemoveControl(TControl* AControl);

  // The place among the parent's windowed children in tab order. Without a parent it is the
  // place kept for later (-1 unless set). Setting it moves the control there (clamped to the
  // list) and renumbers the siblings; while loading or without a parent it only keeps the place.
  int TabOrder() const;
  void SetTabOrder(int Value);
  // Does Tab stop on the control (default false; edits, combo boxes and buttons set it)?
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);

  // The control is on a form, and it and all its parents below the form are visible and enabled.
  virtual bool CanFocus() const;
  // Focuses the control and makes it its form's ActiveControl. Raises EInvalidOperation when
  // CanFocus is false.
  virtual void SetFocus();
  // Has the control's widget the input focus?
  bool Focused() const;
  // The windowed children in tab order, each followed at once by its own windowed descendants
  // (depth first). TabStop, visibility and enabled state do not matter here.
  void GetTabOrderList(std::vector<TWinControl*>& List) const;
  // The next (or previous) control after CurControl in this control's tab-order list that can
  // take the focus, wrapping around; CheckTabStop skips controls without TabStop, CheckParent
  // takes only direct children of this control. nullptr when there is none.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent) const;
  // Focuses FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop) when there is
  // one: without CheckTabStop only direct children of this control are taken.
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
  // Holds alignment back until the matching EnableAlign; calls nest.
  void DisableAlign() { ++FAlignLevel; }
  // Ends one DisableAlign; the last one realigns when a Realign was held back.
  void EnableAlign();
  // The rectangle that aligned children share; panels and group boxes take their borders off.
  virtual TRect AlignRect() const;
  // Moves every child control by (DeltaX, DeltaY).
  virtual void ScrollBy(int DeltaX, int DeltaY);

  // The input method the control asks for; kept and stored, the platform chooses the method.
  const std::string& ImeName() const { return FImeName; }
  void SetImeName(const std::string& Value) { FImeName = Value; }

  // A key went down (OnKeyDown); Key = 0 stops the control's own handling of it.
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  // A key went up (OnKeyUp).
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  // A character was typed (OnKeyPress); Key = 0 swallows it, a changed Key is typed instead.
  virtual void KeyPress(char32_t& Key);
  // The control got the focus (OnEnter).
  virtual void DoEnter();
  // The control lost the focus (OnExit).
  virtual void DoExit();

  TKeyEvent OnKeyDown;  // raised by KeyDown
  TKeyEvent OnKeyUp;  // raised by KeyUp
  TKeyPressEvent OnKeyPress;  // raised by KeyPress
  TNotifyEvent OnEnter;  // raised by DoEnter
  TNotifyEvent OnExit;  // raised by DoExit

  // The child controls that Root owns, in the order of Controls.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;
  // Puts the tab order in place, aligns the children and renames the control from its label.
  void Loaded() override;

 protected:
  // A child's bounds, visibility or alignment changed, or it came or went: realigns when it is
  // aligned and renames the controls a label names.
  virtual void ChildChanged(TControl* Child);
  // As TControl's, then the children that take the parent's font take the new one.
  void FontChanged() override;
  // As TControl's, then the children that take the parent's colour take the new one.
  void ColorChanged() override;
  // Moves and sizes the control without Resize, alignment or a word to the parent.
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
  // A control with its own canvas.
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // The canvas Paint draws on (owned by the control).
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
  // A control with its own canvas.
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  // The canvas Paint draws on (owned by the control).
  TCanvas* Canvas() const { return FCanvas.get(); }
  // Called whenever the control is drawn, with Canvas bound and its font set to Font. The
  // background is already filled with Color, unless the control is PaintedByParent.
  virtual void Paint() {}
  // On the screen the control is drawn by its parent's paint, in one pass with the siblings that
  // are drawn so (in their stacking order, each with its canvas bound at its own place and clipped
  // to its own bounds), instead of by a paint of its own: many small controls side by side then
  // cost one paint instead of one each. Its children still paint themselves, over it. Drawn
  // anywhere else (a picture of the control or of its parent) it paints itself as any control
  // does. Such a control fills no background of its own, so its Paint must cover all of it.
  bool PaintedByParent() const;
  void SetPaintedByParent(bool Value);

 private:
  std::unique_ptr<TCanvas> FCanvas;
};

// An operation a control cannot do in its state (focusing a control that cannot take the focus,
// a control made its own parent, an active control not on its form).
class EInvalidOperation : public Exception {
  using Exception::Exception;
};

}  // namespace qf
