// IDataSourceLink: what a data set asks of the one data source bound to it.
//
// The data set sits in a lower layer than the data source and the controls, so it reaches its
// data source through this interface only; TQorFileDataSource (controls/) implements it and is
// the only implementation outside the tests. The data source writes the data set's back
// reference to it (TQorFileDataSet::SetDataSourceLink) and clears it before it goes away, so the
// data set never calls a destroyed data source.
//
// Besides the four redraw requests the data set reads the registry of bound controls, in
// registration order, for its before-post walk (see PostedControls.h).
#pragma once

namespace qf {

class TObject;

// What a data set asks of its data source; TQorFileDataSource implements it.
class IDataSourceLink {
 public:
  // Redraws every bound edit, bound label and grid from the engine.
  virtual void RefreshControls() = 0;
  // Recomputes the enabled states of every navigator's buttons.
  virtual void RefreshNavigators() = 0;
  // Lets every grid act on the engine's record state.
  virtual void UpdateGridStates() = 0;
  // Asks every grid to decide its record window anew at its next redraw.
  virtual void ResetGridTops() = 0;

  // Before the view changes under a record being edited or inserted (a filter or order switch):
  // the record is saved or discarded as the person answers; false when the person chose to stay
  // with it, and the switch must not happen.
  virtual bool SettleEditedRecord() = 0;

  // The number of entries in the registry of bound controls now.
  virtual int BoundControlCount() const = 0;
  // The control of entry Index (from 0, in registration order); never null.
  virtual TObject* BoundControl(int Index) const = 0;

 protected:
  ~IDataSourceLink() = default;
};

}  // namespace qf
