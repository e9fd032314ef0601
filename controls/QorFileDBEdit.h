// TQorFileDBEdit: a single-line edit bound to one field of a data set through a data source.
//
// Ownership: owned by its form like any edit; it neither owns nor is owned by its data source.
// Setting DataSource registers the edit there (and leaves the previous data source); the data
// source then redraws it (RefreshControls, RefreshFieldControls) and the data set copies its
// text into the pending record before a post (through IPostedEdit). The edit keeps no copy of
// engine data.
//
// Lifetime: destroying the edit takes it out of its data source's registry; the removal notice
// of the data source (asked for with FreeNotification, so owners do not matter) empties
// DataSource without calling it.
//
// Events, all with the edit as Sender: OnBeforeGetData and OnAfterGetData around each redraw
// that shows a field value; OnBeforeSetData (which may replace NewValue) and OnAfterSetData
// around each copy into the pending record. A keystroke starts the engine's editing of the
// current record (active, in "Browse", not on a key field); Enter moves the focus on.
//
// Keys are never changed by editing a record (the before-post walk skips key fields in "Edit"),
// so an edit bound to a key field takes no input at all while a stored record is shown, in
// "Browse" as in "Edit": a typed key would otherwise vanish at the post or the next move without
// a word. Whether the edit is locked is asked of the engine anew at every change of the record
// state and every key and mouse press that could change the text; in "Insert" the new record's
// key is typed.
#pragma once

#include <string>

#include "dataset/DataAwareTypes.h"
#include "dataset/PostedControls.h"
#include "platform/toolkit/StdCtrls.h"

class TQorFileDataSource;
struct IFileDataSet;

using TEditBeforeSetDataEvent = TEvent<TObject*, std::string, std::string&>;  // Sender, OldValue, var NewValue
using TEditAfterSetDataEvent = TEvent<TObject*, std::string>;                 // Sender, FieldValue
using TEditBeforeGetDataEvent = TEvent<TObject*, std::string>;                // Sender, FieldValue
using TEditAfterGetDataEvent = TEvent<TObject*, std::string>;                 // Sender, FieldValue

class TQorFileDBEdit : public TEdit, public IPostedEdit {
  T_DECLARE_CLASS()

 public:
  explicit TQorFileDBEdit(TComponent* AOwner);
  ~TQorFileDBEdit() override;

  TQorFileDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TQorFileDataSource* Value);
  const TQorFileDbControlFieldStr& DataField() const { return FDataField; }
  // Shows the field's value at once when the data set is active (no get-data events).
  void SetDataField(const TQorFileDbControlFieldStr& Value);

  TEditBeforeSetDataEvent OnBeforeSetData;
  TEditAfterSetDataEvent OnAfterSetData;
  TEditBeforeGetDataEvent OnBeforeGetData;
  TEditAfterGetDataEvent OnAfterGetData;

  void KeyPress(char32_t& Key) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Focuses the next control of the parent's tab-order list that can take the focus; from the
  // last position, the first such control.
  void FocusNextControl();

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // IPostedEdit
  const TClassInfo& PostedClass() const override { return TQorFileDBEdit::StaticClass(); }
  std::string PostedField() const override { return FDataField; }
  std::string PostedText() const override { return Text(); }
  void DoBeforeSetData(const std::string& OldValue, std::string& NewValue) override;
  void DoAfterSetData(const std::string& FieldValue) override;

  // Locks the edit's input while KeyFieldLocked holds, unlocks it otherwise; a locked edit is
  // read-only to the platform (and so to assistive technology). The data source calls it at each
  // change of the record state, the edit itself at each key and mouse press.
  void UpdateKeyFieldLock();

 private:
  // True when the active engine shows or edits a stored record ("Browse" or "Edit") and
  // DataField names a key field.
  bool KeyFieldLocked(IFileDataSet& Engine) const;

  TQorFileDataSource* FDataSource = nullptr;
  TQorFileDbControlFieldStr FDataField;
};
