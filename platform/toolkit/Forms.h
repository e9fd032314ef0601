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

// ---- Scrolling ----------------------------------------------------------------------------------

class TScrollingWinControl;
enum TScrollBarKind { sbHorizontal, sbVertical };
// What a person did to a driven scroll bar: an arrow (a line), the track (a page), the thumb
// dragged (scTrack, at every step of the drag) and let go (scPosition), or its menu's ends.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom };

// One scroll bar of a TScrollingWinControl; owned by it.
class TControlScrollBar : public TPersistent {
  T_DECLARE_CLASS()

 public:
  TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind);

  TScrollBarKind Kind() const { return FKind; }
  // 0 .. Range - client extent; setting it scrolls the children by the difference.
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  // The extent of the children measured from the unscrolled origin.
  int Range() const { return FRange; }
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  int Margin() const { return FMargin; }
  void SetMargin(int Value) { FMargin = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Shown now: Visible, and the children reach beyond the client area (a driven bar: Visible).
  bool IsScrollBarVisible() const;

  // A driven bar moves no children: its control says where it stands among Max + Page units
  // (SetScrollInfo) and hears what a person does to it (TScrollingWinControl::DrivenScroll).
  bool Driven() const { return FDriven; }
  int Max() const { return FMax; }
  int PageSize() const { return FPage; }
  // A driven bar's extent (0 .. Max, Max >= 0), thumb size (Page, at least 1) and thumb place.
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

class TScrollingWinControl : public TWinControl {
  T_DECLARE_CLASS()

 public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;

  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  // A vertical bar at the right edge that the control drives itself (hidden until made Visible),
  // for a control whose rows stand for more than its children show (a window over records).
  TControlScrollBar* DrivenScrollBar() const { return FDrivenScrollBar.get(); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  // Scrolls as little as needed so that AControl (a descendant) is inside the client area.
  void ScrollInView(TControl* AControl);
  void ScrollBy(int DeltaX, int DeltaY) override;
  // Client area without the visible scroll bars.
  int ClientWidth() const override;
  int ClientHeight() const override;
  // Recomputes the ranges from the children and shows or hides the bars.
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
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNoneForm, bsSingleForm, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
const TEnumInfo& PositionInfo();

using TCloseEvent = TEvent<TObject*, TCloseAction&>;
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

class TCustomForm : public TScrollingWinControl {
  T_DECLARE_CLASS()

 public:
  explicit TCustomForm(TComponent* AOwner);
  // Raises OnDestroy, then frees the children and the owned components.
  ~TCustomForm() override;

  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
  int PixelsPerInch() const { return 96; }
  void SetPixelsPerInch(int) {}
  int TextHeight() const { return FTextHeight; }
  void SetTextHeight(int Value) { FTextHeight = Value; }

  // The focused control of this form, or the one that gets the focus when the form is shown.
  TWinControl* ActiveControl() const;
  void SetActiveControl(TWinControl* Value);

  // Shows the form (placed by Position the first time) and brings it to the front.
  void Show();
  // Asks the owned components that hold unkept work (IFormCloseQuery) and OnCloseQuery, then
  // OnClose (Action caHide; caNone keeps the form open, caFree frees it later); hides the form.
  // Closing the main form ends Application->Run.
  void Close();
  // Shows the form modally and returns once ModalResult is not mrNone or the form is closed.
  int ShowModal();
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }

  // Reads the stored definition Text into this form (SourceName names it in errors), then calls
  // DefinitionLoaded and raises OnCreate.
  void InitFromDefinition(const std::string& Text, const std::string& SourceName);
  // Raises OnCreate.
  void DoCreate();
  // Draws the form (shown or not) into a PNG file; false when it cannot be written.
  bool SaveScreenshot(const std::string& PngPath);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A form stored as visible is shown once it is loaded.
  void Loaded() override;

  // A window frame, named by its caption.
  TAccessibleRole AccessibleRole() const override { return arFrame; }
  std::string AccessibleName() const override { return Caption(); }

 protected:
  // Runs after the definition was read and before OnCreate: a form class looks up its fields.
  virtual void DefinitionLoaded() {}
  void Resize() override;
  void VisibleChanged() override;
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

class TForm : public TCustomForm {
  T_DECLARE_CLASS()

 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The form that holds Control, or nullptr.
TCustomForm* GetParentForm(const TControl* Control);

// ---- Application --------------------------------------------------------------------------------

using TExceptionEvent = TEvent<TObject*, const std::exception&>;

class TApplication : public TComponent {
  T_DECLARE_CLASS()

 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Creates the platform application (if no control did so yet) with the program's arguments.
  void Initialize(int argc = 0, char** argv = nullptr);
  // Creates a form of class T owned by the application; the first one becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = new T(this);
    if (FMainForm == nullptr) FMainForm = Reference;
  }
  TCustomForm* MainForm() const { return FMainForm; }
  // Shows the main form and runs the message loop until the main form closes or Terminate.
  void Run();
  // Handles every pending platform event, then returns.
  void ProcessMessages();
  // True while the message loop waits for the person at its own level: no modal dialog or popup
  // is open and no handler is inside ProcessMessages. What a program does on its own (a timer)
  // waits for this, so it never runs in the middle of what a person started.
  bool AtRest() const;
  void Terminate();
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
  void RemoveInputHandledHook(const void* Owner);
  // OnException when assigned, otherwise ShowException; an EAbort is passed over in silence.
  void HandleException(const std::exception& E);
  // The standard error dialog: the message (a '.' added when it ends in a letter or digit)
  // with the application's title, through the dialog service.
  void ShowException(const std::exception& E);

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

  TExceptionEvent OnException;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TCustomForm;
  TCustomForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FRunning = false;
  int FProcessingDepth = 0;  // ProcessMessages calls under way
  std::string FTitle;
};

extern TApplication* Application;
