// A stand-in for the data grid: registers as one, records each grid operation it is handed in
// the shared trace ("grid.MarkNavigatorMove(1)"), and reports a current cell row set by the test.
#pragma once

#include <string>

#include "controls/DataSourceGrid.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/support/FakeEngine.h"

using namespace qf;

// Satisfies IDataSourceGrid for the tests. The operations the tests check append "name.Operation"
// to the shared trace, and the queries return fixed or test-set values.
class TGridStub : public TObject, public IDataSourceGrid {
  T_DECLARE_CLASS()

 public:
  // The trace is held by reference and must outlive the stub.
  TGridStub(TTrace& Trace, std::string Name) : FTrace(Trace), FName(std::move(Name)) {}

  // Reports the stub's own class info, which has TObject as its parent.
  const TClassInfo& GridClass() const override { return TGridStub::StaticClass(); }
  TObject* GridObject() override { return this; }
  void RefreshGridWindow(IFileDataSet&) override { Add("RefreshGridWindow"); }
  void UpdateGridState(IFileDataSet&) override { Add("UpdateGridState"); }
  void MarkNavigatorMove(bool ResetTop) override { Add(std::string("MarkNavigatorMove(") + (ResetTop ? "1" : "0") + ")"); }
  // The current row the test sets. DataSourceTest shows it deciding the flag that Next and Prior
  // pass to MarkNavigatorMove.
  int CurrentCellRow() const override { return Row; }
  void ResetTop() override { Add("ResetTop"); }
  void KeepTop() override { Add("KeepTop"); }
  // Row R maps to record number R+1.
  int RecordNumberOfRow(int R) const override { return R + 1; }
  // Only the column and row are recorded; the third argument is ignored.
  void SyncToCell(int Col, int R, int) override {
    Add("SyncToCell(" + std::to_string(Col) + "," + std::to_string(R) + ")");
  }
  bool EditorOpen() const override { return false; }
  void MarkWindowStart(IFileDataSet&, IOthersChanges&) override { Add("MarkWindowStart"); }
  void KeepWindowStart(IFileDataSet&, IOthersChanges&) override { Add("KeepWindowStart"); }
  // Records nothing, so a call never appears in the trace.
  void KeepCurrentRecordShown(IFileDataSet&) override {}

  // Defaults to -1 until a test sets a row.
  int Row = -1;

 private:
  void Add(const std::string& What) { FTrace.Add(FName + "." + What); }
  TTrace& FTrace;
  std::string FName;
};

inline const TClassInfo& TGridStub::StaticClass() {
  static const TClassInfo Info{"TGridStub", &TObject::StaticClass(), {}, {}, {}};
  return Info;
}
