// TQorFileDBText: a label that shows one field of a data set, read-only, through a data source.
//
// Ownership and lifetime as for the bound edit: setting DataSource registers the label with it;
// destroying the label takes it out of the registry; the data source's removal notice empties
// DataSource without calling it. The data source redraws the caption: the field's value, empty
// while a record is inserted, and the label's own Name while the engine is inactive. DataField
// is a plain property: writing it shows nothing until the next redraw.
#pragma once

#include "dataset/DataAwareTypes.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

class TQorFileDataSource;

// The bound label: shows one field of the current record, read-only.
class TQorFileDBText : public TLabel {
  T_DECLARE_CLASS()

 public:
  // Creates the label, owned by AOwner, bound to nothing; SetParent shows it on a form.
  explicit TQorFileDBText(TComponent* AOwner);
  // Takes the label out of its data source's registry.
  ~TQorFileDBText() override;

  // The data source the label is registered with, or nullptr. Writing it leaves the previous
  // one and registers with the new one; the caption follows at the data source's next redraw.
  // Cleared when the data source goes.
  TQorFileDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TQorFileDataSource* Value);
  // The name of the field the label shows; a plain property, shown from the next redraw on.
  const TQorFileDbControlFieldStr& DataField() const { return FDataField; }
  void SetDataField(const TQorFileDbControlFieldStr& Value) { FDataField = Value; }

  // Forgets the data source when it goes.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TQorFileDataSource* FDataSource = nullptr;
  TQorFileDbControlFieldStr FDataField;
};

}  // namespace qf
