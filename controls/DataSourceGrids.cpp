// The data source's grid operations: each walks the registry and hands every registered grid
// its share of the work (see DataSourceGrid.h). Without a grid in the registry they do nothing.
#include "controls/DataSourceGrid.h"
#include "controls/QorFileDataSource.h"
#include "dataset/EngineState.h"

namespace qf {

template <class F>
void TQorFileDataSource::ForEachGrid(F Action) {
  const int Count = FControlList->Count();
  for (int I = 0; I < Count; ++I)
    if (IDataSourceGrid* Grid = AsDataSourceGrid(EntryAt(I))) Action(*Grid);
}

void TQorFileDataSource::UpdateGridStates() {
  // Every state change passes here, opening and closing included.
  FollowOthersChanges();
  if (FDataSet == nullptr || FDataSet->Engine() == nullptr) return;
  IFileDataSet& Engine = *FDataSet->Engine();
  ForEachGrid([&Engine](IDataSourceGrid& G) { G.UpdateGridState(Engine); });
}

void TQorFileDataSource::ResetGridTops() {
  ForEachGrid([](IDataSourceGrid& G) { G.ResetTop(); });
  // Every change of the records or of their view passes here, so this is where the program
  // hears of them.
  if (OnDataChange) OnDataChange(this);
}

void TQorFileDataSource::KeepGridTops() {
  ForEachGrid([](IDataSourceGrid& G) { G.KeepTop(); });
}

void TQorFileDataSource::PrepareGridsForFirst() {
  ForEachGrid([](IDataSourceGrid& G) { G.MarkNavigatorMove(true); });
}

void TQorFileDataSource::PrepareGridsForLast() {
  ForEachGrid([](IDataSourceGrid& G) { G.MarkNavigatorMove(true); });
}

void TQorFileDataSource::PrepareGridsForPost() {
  ForEachGrid([](IDataSourceGrid& G) { G.MarkNavigatorMove(true); });
}

// A move inside the window keeps its start; a move out of its last (first) row, or from a grid
// without a current cell, asks for a new one. Row 9 is the last row of a full window.
void TQorFileDataSource::PrepareGridsForNext() {
  ForEachGrid([](IDataSourceGrid& G) {
    const int Row = G.CurrentCellRow();
    G.MarkNavigatorMove(Row < 0 || Row == 9);
  });
}

void TQorFileDataSource::PrepareGridsForPrior() {
  ForEachGrid([](IDataSourceGrid& G) {
    const int Row = G.CurrentCellRow();
    G.MarkNavigatorMove(Row < 0 || Row == 0);
  });
}

// The other grids follow the record of the source grid's cell, which their windows may show in
// another row than the source grid's.
void TQorFileDataSource::SyncGridCells(IDataSourceGrid* SourceGrid, int Col, int Row) {
  const int RecNo = SourceGrid != nullptr ? SourceGrid->RecordNumberOfRow(Row) : -1;
  ForEachGrid([&](IDataSourceGrid& G) {
    if (&G != SourceGrid) G.SyncToCell(Col, Row, RecNo);
  });
}

// Each grid marks the record its window starts with before the changes come in, and starts with
// it again afterwards; the engine's own cursor keeps the current record (or, when that went, the
// record that took its place), so the grids need no word on it.
bool TQorFileDataSource::ShowOthersChanges() {
  if (FDataSet == nullptr || FDataSet->Engine() == nullptr) return true;
  IFileDataSet& Engine = *FDataSet->Engine();
  if (!(Engine.GetActive() == true)) return true;
  if (!StateIs(Engine, "Browse")) return false;
  bool EditorOpen = false;
  ForEachGrid([&](IDataSourceGrid& G) { EditorOpen = EditorOpen || G.EditorOpen(); });
  if (EditorOpen) return false;
  const TComPtr<IOthersChanges> Changes = OthersChangesOf(&Engine);
  if (!Changes) return true;

  const int Current = Engine.GetRecNo().ToInteger();
  ForEachGrid([&](IDataSourceGrid& G) { G.MarkWindowStart(Engine, *Changes); });
  if (Current >= 1) Engine.GotoRecNo(Current);
  const int Count = Engine.GetResyncCount().ToInteger();
  for (int I = 0; I < Count; ++I) Engine.ResyncStep();
  if (Count == 0) return true;
  ForEachGrid([&](IDataSourceGrid& G) { G.KeepWindowStart(Engine, *Changes); });
  RefreshControls();
  RefreshNavigators();
  return true;
}

void TQorFileDataSource::KeepCurrentRecordsShown(IFileDataSet& Engine) {
  ForEachGrid([&Engine](IDataSourceGrid& G) { G.KeepCurrentRecordShown(Engine); });
}

}  // namespace qf
