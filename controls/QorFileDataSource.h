// TQorFileDataSource: the hub between one data set and the controls that show it.
//
// Ownership: the data source owns only its registry list. It never owns, frees or notifies the
// registered controls (bound edits, bound labels, navigators, grids), and it does not own its
// data set. Writing DataSet links the data set back to this data source (exclusively: the data
// set notifies one data source); unbinding, and destroying the data source, clear that link.
//
// Invariants: a control stands at most once in the registry, entries keep the order of
// registration, and every walk runs from the first entry to the last over the entries present
// when it starts. Walks pick controls by their exact class; an object of a derived class is
// registered but passed over.
//
// Notifications: the data set's handlers call RefreshControls, RefreshNavigators,
// UpdateGridStates and ResetGridTops; a grid cell calls RefreshFieldControls after it moved the
// engine itself; navigators call RefreshNavigators and the grid preparations. The data source
// hears of its data set's destruction through the toolkit's removal notice (it asks for it with
// FreeNotification, so owners do not matter) and then forgets it without touching it.
//
// Other programs' changes (LiveUpdates, public, not stored, on by default): while the data set is open in
// "Browse" and no grid has an editor open, another program's post, edit or delete on the same
// table is taken in and shown within a second, without any move (ShowOthersChanges). Every
// grid's window keeps its first record when that still exists, the current record stays current
// (when it went, the one that took its place in view order), and the bound edits, labels,
// navigators and OnDataChange follow. While a record is edited or inserted, an editor is open or
// a dialog is shown, nothing moves: the change waits for the person's next move, as with
// LiveUpdates off.
//
// Closing the form that owns the data source while a record is edited or inserted asks first,
// as every other move off a changed record does (FormCloseQuery).
//
// OnDataChange (not published; assigned by the program) fires whenever the data set reports that
// the engine's records or their view changed, that is on every ResetGridTops: after each data
// change (a move, an insert, a post, a delete, a cancel, a filter or key order switched), each
// view reset (another user's changes taken in) and each closing. It runs inside the engine
// operation that caused it, after the grids were told to choose their windows anew and before
// the controls are redrawn; what the engine reports then (the record count) is already current.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataset/DataSourceLink.h"
#include "dataset/QorFileDataSet.h"
#include "platform/toolkit/Component.h"
#include "platform/toolkit/Events.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Strings.h"

namespace qf {

class TOthersChangesWatch;
class TQorFileDBEdit;
class TQorFileDBText;
class TQorFileDBNavigator;
class IDataSourceGrid;

// The data source: binds one data set to the controls that show it, and redraws them when the
// data set reports a change.
class TQorFileDataSource : public TComponent, public IDataSourceLink, public IFormCloseQuery {
  T_DECLARE_CLASS()

 public:
  // Creates the data source, owned by AOwner (nullptr: the caller frees it), bound to no data set.
  explicit TQorFileDataSource(TComponent* AOwner);
  // Clears its data set's link back to it; the registered controls are not touched.
  ~TQorFileDataSource() override;

  // The bound data set, or nullptr. Writing it unbinds the previous one, links the new one back
  // to this data source (a data set has one data source) and redraws the controls when the new
  // one is active. The data source is told when the data set goes and forgets it.
  TQorFileDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TQorFileDataSet* Value);
  // Whether other programs' changes are taken in and shown as they happen (see the file notes);
  // on by default. Off, they show at the next move.
  bool LiveUpdates() const { return FLiveUpdates; }
  void SetLiveUpdates(bool Value);

  // Registration: a bound control calls these when its DataSource is set; a program does not.

  // Appends the bound edit unless it is null or registered already.
  void RegisterDBEdit(TQorFileDBEdit* Edit);
  // Appends the bound label unless it is null or registered already.
  void RegisterDBText(TQorFileDBText* Text);
  // Appends the navigator unless it is null or registered already.
  void RegisterDBNavigator(TQorFileDBNavigator* Navigator);
  // Appends the grid unless it is null or registered already.
  void RegisterDBGrid(IDataSourceGrid* Grid);
  // Removes the bound edit's entry; one that is not registered is ignored.
  void UnregisterDBEdit(TQorFileDBEdit* Edit);
  // Removes the bound label's entry; one that is not registered is ignored.
  void UnregisterDBText(TQorFileDBText* Text);
  // Removes the navigator's entry; one that is not registered is ignored.
  void UnregisterDBNavigator(TQorFileDBNavigator* Navigator);
  // Removes the grid's entry; one that is not registered is ignored.
  void UnregisterDBGrid(IDataSourceGrid* Grid);

  // Redraws the bound edits, bound labels and grids; nothing while a record is edited.
  void RefreshControls() override;
  // Redraws the bound edits and labels only, also while a record is inserted.
  void RefreshFieldControls();
  // Recomputes every navigator's buttons from the state, read-only flag and first/last flags, and
  // whether each bound edit takes typing (a key edit only while a record is inserted).
  void RefreshNavigators() override;
  // RefreshControls when a data set is bound and active.
  void RefreshIfActive();
  // After each of the person's inputs: in "Browse" each grid's current row shows the current
  // record again (IDataSourceGrid::KeepCurrentRecordShown), the bound edits and labels are
  // redrawn when any of them shows a value other than the current record's, and the navigators
  // follow the state, whichever way the engine moved (a grid's quiet moves included).
  void ShowCurrentRecord();

  // Grid operations: each walks the registered grids (DataSourceGrids.cpp). The data set and
  // the navigator call them around their moves; a program has no need to.

  // Every grid follows the data set's state (browse, edit, insert).
  void UpdateGridStates() override;
  // Every grid chooses its window anew at the next redraw; raises OnDataChange.
  void ResetGridTops() override;
  // Every grid keeps the first record of its window at the next redraw.
  void KeepGridTops();
  // Before the navigator's First: every grid chooses its window anew.
  void PrepareGridsForFirst();
  // Before the navigator's Prior: a grid whose current row is its first (or that has none)
  // chooses its window anew; the others keep theirs.
  void PrepareGridsForPrior();
  // Before the navigator's Next: a grid whose current row is its last (or that has none)
  // chooses its window anew; the others keep theirs.
  void PrepareGridsForNext();
  // Before the navigator's Last: every grid chooses its window anew.
  void PrepareGridsForLast();
  // Before the navigator's Post: every grid chooses its window anew.
  void PrepareGridsForPost();
  // SourceGrid's current cell moved to (Col, Row): the other grids put their current cell on the
  // record that row shows, wherever their windows show it.
  void SyncGridCells(IDataSourceGrid* SourceGrid, int Col, int Row);
  // Every grid's current row shows Engine's current record again (see ShowCurrentRecord).
  void KeepCurrentRecordsShown(IFileDataSet& Engine);
  // Takes in and shows other programs' changes now (see above); false when that must wait.
  bool ShowOthersChanges();

  // See above; Sender is the data source.
  TNotifyEvent OnDataChange;

  // The number of registered controls.
  int BoundControlCount() const override { return FControlList->Count(); }
  // The registered control at Index (from 0, in the order of registration).
  TObject* BoundControl(int Index) const override { return FControlList->Objects(Index); }

  // Forgets the data set when it goes.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Before the form closes while a record is edited or inserted: "資料已經被修改!! 是否要儲存 ??"
  // with Yes (posts what the controls show; a refused post is shown and the form stays open),
  // No (cancels) and Cancel (the form stays open).
  bool FormCloseQuery() override;
  // The same question before a filter or order switch (IDataSourceLink).
  bool SettleEditedRecord() override { return FormCloseQuery(); }

 private:
  void Register(TObject* Control, const std::string& Name);
  void Unregister(TObject* Control);
  // The entry's control, or null when a handler called during a walk shortened the registry.
  TObject* EntryAt(int Index) const;
  void RefreshFields(bool ClearWhileInserting);
  // True when a bound edit or label was last filled from a value other than the current record's.
  bool FieldControlsBehind(IFileDataSet& Engine) const;
  // Calls Action for each registered grid, in registry order.
  template <class F>
  void ForEachGrid(F Action);

  // Starts or stops the watch on other programs' changes for the data set's engine as it is now.
  void FollowOthersChanges();

  std::unique_ptr<TStringList> FControlList;
  TQorFileDataSet* FDataSet = nullptr;
  bool FLiveUpdates = true;
  std::unique_ptr<TOthersChangesWatch> FOthersChanges;
  // The value each bound edit and label was last filled from, by control.
  std::vector<std::pair<const TObject*, std::string>> FShownValues;
};

}  // namespace qf
