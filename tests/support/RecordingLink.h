// TRecordingLink: a data source stand-in for data set tests. It records each redraw request in
// the shared trace as "ds.<Request>" and offers a registry that a test fills directly, counting
// how often an entry is fetched.
#pragma once

#include <memory>
#include <vector>

#include "dataset/DataSourceLink.h"
#include "tests/support/FakeEngine.h"

using namespace qf;

class TRecordingLink : public IDataSourceLink {
 public:
  explicit TRecordingLink(TTrace& Trace) : FTrace(Trace) {}

  void RefreshControls() override { FTrace.Add("ds.RefreshControls"); }
  void RefreshNavigators() override { FTrace.Add("ds.RefreshNavigators"); }
  void UpdateGridStates() override { FTrace.Add("ds.UpdateGridStates"); }
  void ResetGridTops() override { FTrace.Add("ds.ResetGridTops"); }
  // The person's answer before a filter or order switch over an edited record: SettleAnswer.
  bool SettleEditedRecord() override {
    FTrace.Add("ds.SettleEditedRecord");
    return SettleAnswer;
  }
  int BoundControlCount() const override { return static_cast<int>(Controls.size()); }
  // Out of range raises, as the real registry does.
  TObject* BoundControl(int Index) const override {
    ++Fetches;
    return Controls.at(static_cast<size_t>(Index));
  }

  std::vector<TObject*> Controls;
  mutable int Fetches = 0;  // calls of BoundControl
  bool SettleAnswer = true;

 private:
  TTrace& FTrace;
};
