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

class TQorFileDataSource;

class TQorFileDBText : public TLabel {
  T_DECLARE_CLASS()

 public:
  explicit TQorFileDBText(TComponent* AOwner);
  ~TQorFileDBText() override;

  TQorFileDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TQorFileDataSource* Value);
  const TQorFileDbControlFieldStr& DataField() const { return FDataField; }
  void SetDataField(const TQorFileDbControlFieldStr& Value) { FDataField = Value; }

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TQorFileDataSource* FDataSource = nullptr;
  TQorFileDbControlFieldStr FDataField;
};
