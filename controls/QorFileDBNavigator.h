// TQorFileDBNavigator: a panel with ten buttons that move through a data set's records and drive
// its record state (First, Prior, Next, Last, Insert, Edit, Delete, Query, Post, Cancel).
//
// Ownership: the navigator creates its ten TNavBtn without an owner, is their parent and frees
// them in its destructor. It does not own its data source; setting DataSource registers the
// navigator there, destroying the navigator takes it out again, and the data source's removal
// notice (asked for with FreeNotification) empties DataSource without calling it.
//
// Layout is fixed: 630 x 31 at creation, buttons 60 x 28 at top 2 and lefts 2, 63, 123, 183,
// 266, 326, 386, 446, 506, 566; the height always returns to 31 and nothing moves the buttons.
//
// Each click (when a data source with a data set is bound) runs, in order: the grids' preparation
// for the moves and for Post, OnBeforeNavBtnClick(button, name), the engine operation,
// OnAfterNavBtnClick(button, name), and after the four moves RefreshNavigators. The names given
// to the events are fixed ("First", "Prior", "Next", "Last", "Add", "Edit", "Delete", "Query",
// "Post", "Cancel") whatever the captions say. The buttons' enabled states are set by the data
// source (SetButtonsEnabled); redraws after Insert, Edit, Delete, Post and Cancel come from the
// engine's notifications to the data set.
//
// A button that is disabled while it holds the keyboard focus (Last pressed by Space, say) hands
// the focus to the navigator itself, not to the next button, so that a repeated Space or Enter
// presses nothing; there the arrows go on to the nearest enabled button and a frame shows the
// focus.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "controls/NavBtn.h"
#include "platform/toolkit/ExtCtrls.h"

namespace qf {

class TQorFileDataSource;
struct IFileDataSet;

// A navigator button's click: Sender is the button, BtnName the button's fixed name ("First",
// "Prior", "Next", "Last", "Add", "Edit", "Delete", "Query", "Post", "Cancel").
using TNavBtnPressedEvent = TEvent<TObject*, std::string>;

// The ten buttons in their order: fields, layout from left to right, SetButtonsEnabled.
enum TNavButton { nbFirst, nbPrior, nbNext, nbLast, nbAdd, nbEdit, nbDelete, nbQuery, nbSave, nbCancel };
// The number of buttons of a navigator.
constexpr int NavButtonCount = 10;

// The navigator: ten buttons that move through the bound data set and drive its record state.
class TQorFileDBNavigator : public TPanel {
  T_DECLARE_CLASS()

 public:
  // Creates the navigator (630 by 31) and its ten buttons, owned by AOwner, bound to nothing.
  explicit TQorFileDBNavigator(TComponent* AOwner);
  // Takes the navigator out of its data source's registry and frees the buttons.
  ~TQorFileDBNavigator() override;

  // Whether Delete asks "確定要刪除資料??" (Yes/No) first (default true). When false, Delete deletes
  // nothing: the button never deletes without asking.
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool Value) { FConfirmDelete = Value; }
  // The data source the navigator is registered with, or nullptr. Writing it leaves the
  // previous one (which redraws its navigators) and registers with the new one. Cleared when the
  // data source goes; without one (or without its data set) a click does nothing.
  TQorFileDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TQorFileDataSource* Value);

  // The button Which (owned by the navigator).
  TNavBtn* Button(TNavButton Which) const { return FButtons[Which]; }
  // The button's glyph (owned by the button); setting copies Value into it.
  TBitmap* BtnPic(TNavButton Which) const;
  void SetBtnPic(TNavButton Which, TBitmap* Value);
  // The button's caption; the name handed to the events stays the fixed one.
  std::string BtnCaption(TNavButton Which) const;
  void SetBtnCaption(TNavButton Which, const std::string& Value);

  // Ten flags in button order.
  void SetButtonsEnabled(bool First, bool Prior, bool Next, bool Last, bool Add, bool Edit, bool Delete, bool Query,
                         bool Save, bool Cancel);

  // Raised at each click after the grids' preparation, before the engine operation. A handler
  // that throws stops the click there; the exception reaches the caller.
  TNavBtnPressedEvent OnBeforeNavBtnClick;
  // Raised at each click after the engine operation succeeded.
  TNavBtnPressedEvent OnAfterNavBtnClick;

  // The buttons' click handlers, public so that a program or a test can press a button. Each
  // runs the sequence of the file notes; what the engine throws (a refused post, delete or
  // edit) goes to the caller, which for a real click is the error dialog.

  // The first record of the view.
  void BtnFirstClick(TObject* Sender);
  // The record before the current one.
  void BtnPriorClick(TObject* Sender);
  // The record after the current one.
  void BtnNextClick(TObject* Sender);
  // The last record of the view.
  void BtnLastClick(TObject* Sender);
  // Starts a new record (engine Insert).
  void BtnAddClick(TObject* Sender);
  // Edits the current record. When another program changed it since it was shown, says so,
  // takes the stored values in and shows them instead; pressing Edit again edits them.
  void BtnEditClick(TObject* Sender);
  // Asks (ConfirmDelete) and, on Yes, deletes the current record.
  void BtnDeleteClick(TObject* Sender);
  // Raises the events only; the engine is not asked anything.
  void BtnQueryClick(TObject* Sender);
  // Posts the pending record (the bound controls' values are copied in first).
  void BtnSaveClick(TObject* Sender);
  // Drops the pending record (engine Cancel).
  void BtnCancelClick(TObject* Sender);

  // Forgets the data source when it goes.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void Paint() override;
  // "Navigator" in the program's language: its caption is blank.
  std::string AccessibleName() const override;

 protected:
  // The height stays 31; nothing else happens (no OnResize, the buttons keep their places).
  void Resize() override;
  // With the focus on the navigator: Left and Up focus the nearest enabled button to the left,
  // Right and Down the nearest one to the right; nothing else is pressed.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // Redraws the navigator with its focus frame.
  void DoEnter() override;
  // Forgets the button the focus came from and redraws the navigator without its focus frame.
  void DoExit() override;

 private:
  bool Bound() const;
  IFileDataSet& Engine() const;
  void Before(TNavButton Which, const char* Name);
  void After(TNavButton Which, const char* Name);
  void Run(TNavButton Which, const char* Name, void (TQorFileDataSource::*Prepare)(),
           const std::function<void(IFileDataSet&)>& Action, bool RefreshAfter);

  std::array<TNavBtn*, NavButtonCount> FButtons{};
  bool FConfirmDelete = true;
  TQorFileDataSource* FDataSource = nullptr;
  int FFocusFrom = -1;  // the button that handed the focus to the navigator, while it holds it
};

}  // namespace qf
