// Scrolling containers, forms and the application object.
//
// TScrollingWinControl shows a horizontal and a vertical scroll bar whenever its children reach
// beyond its client area; moving a bar moves the children (ScrollBy), so a child's Left and Top
// are always relative to the visible client origin.
//
// TForm is a top-level window. Its Left/Top/Width/Height are the outer frame in pixels; the
// client area (where the children live) is Width - 8 by Height - 27, the frame of a sizeable
// window with a caption at 96 dots per inch. A form owns the components of its stored definition;
// InitFromDefinition reads them, lets the form class find its fields (DefinitionLoaded), then
// raises OnCreate. Destroying a form raises OnDestroy first. Closing the main form ends
// Application->Run.
//
// TApplication is the one application object, Application. The platform application behind it is
// created the first time a control needs it (headless when there is no display), so controls
// built before Initialize work too. Every callback from the platform into a control runs under a
// guard that hands an escaping exception to HandleException, which shows the standard error
// dialog through the dialog service (Dialogs.h) and lets the message loop go on.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/toolkit/Controls.h"

namespace qf {

// ---- Scrolling ----------------------------------------------------------------------------------

class TScrollingWinControl;
// Which way a scroll bar runs.
enum TScrollBarKind { sbHorizontal, sbVertical };
// What a person did to a driven scroll bar: an arrow (a line), the track (a page), the thumb
// dragged (scTrack, at every step of the drag) and let go (scPosition), or its menu's ends.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom };

// One scroll bar of a TScrollingWinControl; owned by it.
class TControlScrollBar : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // A bar of AControl running the AKind way, at position 0, visible, 8 pixels a line, no margin.
  TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind);

  // Which way the bar runs.
  TScrollBarKind Kind() const { return FKind; }
  // 0 .. Range - client extent; setting it (clamped to that) scrolls the children by the
  // difference. On a driven bar it is the thumb's place, as SetScrollInfo sets it.
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  // The extent of the children measured from the unscrolled origin.
  int Range() const { return FRange; }
  // The pixels one arrow press scrolls (default 8), given to the bar at its next update.
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  // The pixels kept free around a control that ScrollInView brings into view (default 0).
  int Margin() const { return FMargin; }
  void SetMargin(int Value) { FMargin = Value; }
  // May the bar show (default true; a driven bar's false)? Setting it updates the bars.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Shown now: Visible, AutoScroll, and the children reach beyond the client area (a driven
  // bar: Visible), as the last update of the bars found.
  bool IsScrollBarVisible() const;

  // A driven bar moves no children: its control says where it stands among Max + Page units
  // (SetScrollInfo) and hears what a person does to it (TScrollingWinControl::DrivenScroll).
  bool Driven() const { return FDriven; }
  // A driven bar's extent, as SetScrollInfo set it (0 by default).
  int Max() const { return FMax; }
  // A driven bar's thumb size, as SetScrollInfo set it (1 by default).
  int PageSize() const { return FPage; }
  // A driven bar's extent (0 .. Max, Max >= 0), thumb size (Page, at least 1) and thumb place
  // (clamped to 0 .. Max); while the person holds the thumb, the drag keeps deciding where it
  // shows.
  void SetScrollInfo(int Max, int Page, int Position);
  // What assistive technology calls the bar (a bar has no caption of its own); empty by default.
  std::string AccessibleName() const { return FAccessibleName; }
  void SetAccessibleName(const std::string& Value);

 private:
  friend class TScrollingWinControl;
  TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind, bool ADriven);
  void ShowInfo();

  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  bool FDriven = false;
  int FMax = 0;
  int FPage = 1;
  int FPosition = 0;
  int FRange = 0;
  int FIncrement = 8;
  int FMargin = 0;
  bool FVisible = true;
  std::string FAccessibleName;
  bool FShown = false;
};

// A windowed control whose children scroll under its two scroll bars (see the file notes), with a
// third, driven bar for a control that scrolls what it draws itself.
class TScrollingWinControl : public TWinControl {
  T_DECLARE_CLASS()

 public:
  // A control with its bars hidden and AutoScroll on.
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  // The horizontal bar (owned by the control, never null).
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  // The vertical bar (owned by the control, never null).
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  // A vertical bar at the right edge that the control drives itself (hidden until made Visible),
  // for a control whose rows stand for more than its children show (a window over records).
  TControlScrollBar* DrivenScrollBar() const { return FDrivenScrollBar.get(); }
  // Do the horizontal and vertical bars show when the children reach beyond the client area
  // (default true)? Off, they stay hidden. Setting it updates the bars.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  // Scrolls as little as needed so that AControl (a descendant) and the bars' Margin around it
  // are inside the client area; one larger than the area shows its left or top part. Does
  // nothing for nullptr, the control itself or a control not inside it.
  void ScrollInView(TControl* AControl);
  // Moves every child by DeltaX, DeltaY, then updates the bars. The bars' Position does not
  // change: scrolling the bars' way is SetPosition.
  void ScrollBy(int DeltaX, int DeltaY) override;
  // The client width without the shown vertical and driven bars.
  int ClientWidth() const override;
  // The client height without the shown horizontal bar.
  int ClientHeight() const override;
  // Recomputes the ranges from the visible children (one aligned to a whole side does not count
  // across it) and shows, places or hides the bars; when the children no longer reach as far as
  // a bar's Position, it scrolls back. Calls made while the bars are being updated, or while the
  // control is destroyed, do nothing.
  void UpdateScrollBars();
  // A person moved the driven bar: Code says how, Position is where its thumb stands now. The
  // control moves what it shows and sets the bar's place with SetScrollInfo; when it does not,
  // the thumb goes back to where it stood.
  virtual void DrivenScroll([[maybe_unused]] TScrollCode Code, [[maybe_unused]] int Position) {}

 protected:
  void ChildChanged(TControl* Child) override;
  void Resize() override;

 private:
  friend class TControlScrollBar;
  friend class TControlBridge;
  std::unique_ptr<TControlScrollBar> FHorzScrollBar;
  std::unique_ptr<TControlScrollBar> FVertScrollBar;
  std::unique_ptr<TControlScrollBar> FDrivenScrollBar;
  bool FAutoScroll = true;
  bool FUpdatingBars = false;
};

// ---- Forms --------------------------------------------------------------------------------------

// Where a form first shows: poDesigned (and the poDefault kinds) where Left and Top put it;
// poScreenCenter, poDesktopCenter, poMainFormCenter and poOwnerFormCenter all centre it on the
// primary screen's available area.
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
// What Close does once OnClose has run: caNone keeps the form open, caHide hides it, caFree hides
// it and frees it once the current event is over; caMinimize hides it as caHide does.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// The frame of a form. Kept and stored (as bsNone, bsSingle, bsSizeable, ...); the window keeps
// the platform's sizeable frame whatever it says.
enum TFormBorderStyle { bsNoneForm, bsSingleForm, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// The name table of TPosition, as stored forms write it.
const TEnumInfo& PositionInfo();

// OnClose(Sender, Action): Action comes in as caHide and may be changed.
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
// OnCloseQuery(Sender, CanClose): CanClose comes in true; false keeps the form open.
using TCloseQueryEvent = TEvent<TObject*, bool&>;

// A component that holds work of the person's not yet kept (a record being edited) and is asked
// before the form that owns it closes.
class IFormCloseQuery {
 public:
  virtual ~IFormCloseQuery() = default;
  // Settles the work (saved, or discarded on the person's word) and gives true, or gives false
  // when the form must stay open (the person chose to stay, or the save was refused and said so).
  virtual bool FormCloseQuery() = 0;
};

constexpr int FormFrameWidth = 8;    // Width - ClientWidth
constexpr int FormFrameHeight = 27;  // Height - ClientHeight

// The behaviour of a form (see the file notes); TForm publishes its properties.
class TCustomForm : public TScrollingWinControl {
  T_DECLARE_CLASS()

 public:
  // A hidden 320 by 240 form at 0, 0 in the button face colour, with its own font.
  explicit TCustomForm(TComponent* AOwner);
  // Raises OnDestroy (an exception from it goes to Application->HandleException), then frees
  // the children and the owned components.
  ~TCustomForm() override;

  // Width - FormFrameWidth, less the vertical bar when it shows.
  int ClientWidth() const override;
  // Height - FormFrameHeight, less the horizontal bar when it shows.
  int ClientHeight() const override;
  // Sets Width to Value + FormFrameWidth (the scroll bars are not counted).
  void SetClientWidth(int Value);
  // Sets Height to Value + FormFrameHeight (the scroll bars are not counted).
  void SetClientHeight(int Value);
  // Where the form first shows (default poDesigned); read when it is first shown.
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  // The frame (default bsSizeable); kept and stored only.
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  // Always 96.
  int PixelsPerInch() const { return 96; }
  // Ignores the value: a stored form's PixelsPerInch is read and dropped.
  void SetPixelsPerInch(int) {}
  // The text height the stored form was made with (default 13); kept and stored only.
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int Value) { FTextHeight = Value; }

  // The focused control of this form, or the one that gets the focus when the form is shown;
  // nullptr once it leaves the form or is freed. The setter throws EInvalidOperation for a
  // control not on this form and focuses Value at once when the form shows and it can take it.
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* Value);

  // Shows the form (placed by Position the first time, then focusing ActiveControl and raising
  // OnShow) and brings it to the front.
  void Show();
  // Asks the owned components that hold unkept work (IFormCloseQuery) and OnCloseQuery, then
  // OnClose (Action caHide; caNone keeps the form open, caFree frees it later); hides the form.
  // Closing the main form ends Application->Run (Terminate) and does not free it. A form shown
  // by ShowModal asks the same, then Close sets ModalResult to mrCancel and ShowModal returns.
  // A Close called while one is under way does nothing.
  void Close();
  // Sets ModalResult to mrNone, shows the form modally for the whole application and handles
  // events until ModalResult is not mrNone, the form is hidden or the application terminates;
  // then hides it and returns ModalResult (mrCancel when the form was freed meanwhile, mrNone when
  // it has no window).
  int ShowModal();
  // The answer of a modal form; setting it to anything but mrNone ends ShowModal.
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }

  // Reads the stored definition Text into this form (SourceName names it in errors), then calls
  // DefinitionLoaded and raises OnCreate. The reader's errors (EReadError and the like) go to the
  // caller.
  void InitFromDefinition(const std::string& Text, const std::string& SourceName);
  // Raises OnCreate when it is assigned.
  void DoCreate();
  // Draws the form (shown or not) into a PNG file; false when it cannot be written.
  bool SaveScreenshot(const std::string& PngPath);

  TNotifyEvent OnCreate;  // after InitFromDefinition read the form
  TNotifyEvent OnDestroy;  // first thing in the destructor
  TNotifyEvent OnShow;  // after the top-level form showed
  TNotifyEvent OnHide;  // after the top-level form was hidden
  TNotifyEvent OnResize;  // after the form's size changed
  TCloseEvent OnClose;  // Close, after the queries agreed: may change the action
  TCloseQueryEvent OnCloseQuery;  // Close, after the owned components agreed: may refuse

  // The child controls, then (when Root is this form) the owned components that are not
  // controls and have no parent (data sets, menus, ...), in creation order.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;
  // Forgets ActiveControl when it is removed.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A form stored as visible is shown once it is loaded.
  void Loaded() override;

  // A window frame, named by its caption.
  TAccessibleRole AccessibleRole() const override { return arFrame; }
  // The caption.
  std::string AccessibleName() const override { return Caption(); }

 protected:
  // Runs after the definition was read and before OnCreate: a form class looks up its fields.
  virtual void DefinitionLoaded() {}
  // Updates the bars, then raises OnResize.
  void Resize() override;
  // A top-level form outside loading shows its window (placed the first time, brought to the
  // front, ActiveControl focused) and raises OnShow, or hides it and raises OnHide.
  void VisibleChanged() override;
  // The window's title follows the caption.
  void TextChanged() override;

 private:
  friend class TControlBridge;
  friend class TWinControl;
  void PlaceOnScreen();
  // A control left this form's tree; it is no longer the active control.
  void ControlRemoved(TControl* AControl);

  TPosition FPosition = poDesigned;
  TFormBorderStyle FBorderStyle = bsSizeable;
  int FTextHeight = 13;
  int FModalResult = 0;
  bool FPlaced = false;
  bool FClosing = false;
  TWinControl* FActiveControl = nullptr;
};

// A form with its properties published, as stored forms hold them.
class TForm : public TCustomForm {
  T_DECLARE_CLASS()

 public:
  // As TCustomForm.
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The form at the top of Control's parents (Control itself when it is a form without a parent), or
// nullptr when the top is no form or Control is nullptr.
TCustomForm* GetParentForm(const TControl* Control);

// ---- Application --------------------------------------------------------------------------------

// OnException(Sender, E).
using TExceptionEvent = TEvent<TObject*, const std::exception&>;

// The application object (see the file notes): owns the forms it creates, runs the message loop
// and handles exceptions that escape the event handlers.
class TApplication : public TComponent {
  T_DECLARE_CLASS()

 public:
  // Titled with the program's name. The first one (Application) also takes the errors that the
  // layers without the platform cannot hand to a caller (HandleException).
  explicit TApplication(TComponent* AOwner);
  // Finalize.
  ~TApplication() override;

  // Creates the platform application (if no control did so yet) with the program's arguments.
  void Initialize(int argc = 0, char** argv = nullptr);
  // Creates a form of class T owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    if (FMainForm == nullptr) FMainForm = Reference;
  }
  // The first form CreateForm made, or nullptr (also once it is freed).
  TCustomForm* MainForm() const { return FMainForm; }
  // Shows the main form when hidden and runs the message loop until the main form closes or
  // Terminate; returns at once when the application was terminated before.
  void Run();
  // Handles every pending platform event, then returns.
  void ProcessMessages();
  // True while the message loop waits for the person at its own level: no modal dialog or popup
  // is open and no handler is inside ProcessMessages. What a program does on its own (a timer)
  // waits for this, so it never runs in the middle of what a person started.
  bool AtRest() const;
  // Ends the message loop (Run returns) and sets Terminated for good.
  void Terminate();
  // Was Terminate called?
  bool Terminated() const { return FTerminated; }
  // Frees every form and component the application owns, then the platform application when
  // the toolkit created it; a second call finds nothing left and does nothing. A program calls
  // it after Run, while the platform is whole. One that ends without it, by returning from main
  // or calling exit (also from an event handler), is finalized by an exit handler: its forms and
  // components are freed and their OnDestroy handlers run, but their widgets and the platform
  // application are left to the end of the process, whose statics may already be going. A
  // control that outlives Finalize (a form of no owner) may still be freed afterwards; its
  // widget is then left alone too. An exception out of main ends the program through
  // std::terminate, as C++ says, with nothing freed.
  void Finalize();
  // Hook runs after the program handled each of the person's inputs (a key, a click, a wheel
  // turn, a scroll bar's action), before the next input is handled: what shows the program's
  // state brings itself up to date there, whichever way the input moved things. One hook per
  // Owner (a second replaces the first); the owner removes it before it goes.
  void AddInputHandledHook(const void* Owner, std::function<void()> Hook);
  // Removes Owner's hook; nothing happens when it has none.
  void RemoveInputHandledHook(const void* Owner);
  // OnException when assigned, otherwise ShowException; an EAbort is passed over in silence.
  void HandleException(const std::exception& E);
  // The standard error dialog, through the dialog service: the message, with a '.' added when it
  // ends in a letter or digit (not when its last words are Chinese, Japanese or Korean), under the
  // standard title of an error in the user's language (DialogTitle(mtError)).
  void ShowException(const std::exception& E);

  // The title of ShowMessage's and mtCustom messages (default the program's name).
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  // Replaces ShowException in HandleException.
  TExceptionEvent OnException;

  // Forgets MainForm when it is removed.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TCustomForm;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FRunning = false;
  int FProcessingDepth = 0;  // ProcessMessages calls under way
  std::string FTitle;
};

// The one application object, alive for the whole program.
extern TApplication* Application;

}  // namespace qf
