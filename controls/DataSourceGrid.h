// IDataSourceGrid: the grid's side of the data source's grid operations.
//
// The data grid (TQorFileDBGrid, built in the grid layer above this one) registers with its data
// source and implements this interface; the data source knows grids only through it, so this
// layer does not depend on the grid's. The data source's walks pick grids by exact class, as
// every walk over the registry does: GridClass names the one class that implements the
// interface, and an object of a class derived from it is passed over (see AsDataSourceGrid).
//
// Each operation is one grid's share of the walk of the same name on the data source.
#pragma once

#include "platform/toolkit/Persistent.h"

namespace qf {

struct TClassInfo;
struct IFileDataSet;
struct IOthersChanges;
class TQorFileDBGrid;

// What the data source asks of a registered grid; TQorFileDBGrid implements it.
class IDataSourceGrid {
 public:
  // The grid's exact class; walks pass over objects of a derived class.
  virtual const TClassInfo& GridClass() const = 0;
  // The object registered for this grid (the grid itself).
  virtual TObject* GridObject() = 0;

  // Share of RefreshControls: redraw the record window from the data source's engine.
  virtual void RefreshGridWindow(IFileDataSet& Engine) = 0;
  // Share of UpdateGridStates: act on the engine's record state (also for a grid that has lost
  // its own link to the data source).
  virtual void UpdateGridState(IFileDataSet& Engine) = 0;
  // A navigator move or post is coming; ResetTop asks for a new window start.
  virtual void MarkNavigatorMove(bool ResetTop) = 0;
  // Row of the current cell, -1 when the grid has none.
  virtual int CurrentCellRow() const = 0;
  // Share of ResetGridTops: the next redraw chooses the window's start anew.
  virtual void ResetTop() = 0;
  // Share of KeepGridTops: the next redraw keeps the window's start.
  virtual void KeepTop() = 0;
  // The record number of the record that the window's row Row shows, -1 for none.
  virtual int RecordNumberOfRow(int Row) const = 0;
  // Share of SyncGridCells: another grid's cell (Col, Row), which shows the record at RecNo, has
  // become current; this grid follows that record.
  virtual void SyncToCell(int Col, int Row, int RecNo) = 0;
  // True while one of the grid's in-place editors is open.
  virtual bool EditorOpen() const = 0;
  // Share of ShowOthersChanges, around taking the changes in: mark the record of the window's
  // first row (with the engine's quiet moves; the data source puts the engine back), then ask
  // the next redraw to start the window with it when it still exists, and to keep the current
  // record in view when it was.
  virtual void MarkWindowStart(IFileDataSet& Engine, IOthersChanges& Changes) = 0;
  // The second half of the above, after the changes were taken in.
  virtual void KeepWindowStart(IFileDataSet& Engine, IOthersChanges& Changes) = 0;
  // After each input in "Browse": when the current row no longer shows the engine's current
  // record (the engine took in other programs' changes during a quiet move, and the rows moved
  // under the current cell), the window is redrawn around that record, in the current cell's
  // row and column, and the current cell gets its editor back.
  virtual void KeepCurrentRecordShown(IFileDataSet& Engine) = 0;

 protected:
  ~IDataSourceGrid() = default;
};

// Obj as a registered grid, or nullptr when it is none or of a derived class.
inline IDataSourceGrid* AsDataSourceGrid(TObject* Obj) {
  auto* Grid = dynamic_cast<IDataSourceGrid*>(Obj);
  return Grid != nullptr && &Obj->ClassType() == &Grid->GridClass() ? Grid : nullptr;
}

}  // namespace qf
