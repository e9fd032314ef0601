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

namespace qf {

class TQorFileDataSource;
struct IFileDataSet;

// Before the edit's text is copied into the pending record: Sender, OldValue (the stored value),
// NewValue (the edit's text; the handler may replace it).
using TEditBeforeSetDataEvent = TEvent<TObject*, std::string, std::string&>;
// After the copy into the pending record: Sender, FieldValue (the value copied).
using TEditAfterSetDataEvent = TEvent<TObject*, std::string>;
// Before a redraw shows a field value: Sender, FieldValue (the value about to be shown).
using TEditBeforeGetDataEvent = TEvent<TObject*, std::string>;
// After a redraw showed a field value: Sender, FieldValue (the value shown).
using TEditAfterGetDataEvent = TEvent<TObject*, std::string>;

// The bound edit: shows one field of the current record, and what is typed into it is posted
// into that field.
class TQorFileDBEdit : public TEdit, public IPostedEdit {
  T_DECLARE_CLASS()

 public:
  // Creates the edit, owned by AOwner, bound to nothing; SetParent shows it on a form.
  explicit TQorFileDBEdit(TComponent* AOwner);
  // Takes the edit out of its data source's registry.
  ~TQorFileDBEdit() override;

  // The data source the edit is registered with, or nullptr. Writing it leaves the previous
  // one and registers with the new one; the edit shows its value at the data source's next
  // redraw. Cleared when the data source goes.
  TQorFileDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TQorFileDataSource* Value);
  // The name of the field the edit shows and posts (letter case ignored); empty for none.
  const TQorFileDbControlFieldStr& DataField() const { return FDataField; }
  // Shows the field's value at once when the data set is active (no get-data events).
  void SetDataField(const TQorFileDbControlFieldStr& Value);

  // Raised before each copy of the edit's text into the pending record (see the type).
  TEditBeforeSetDataEvent OnBeforeSetData;
  // Raised after each copy into the pending record.
  TEditAfterSetDataEvent OnAfterSetData;
  // Raised before each redraw that shows a field value (not while inserting or closed).
  TEditBeforeGetDataEvent OnBeforeGetData;
  // Raised after each redraw that showed a field value.
  TEditAfterGetDataEvent OnAfterGetData;

  // Enter moves the focus on (FocusNextControl). Another character, in "Browse", starts the
  // engine's Edit of the current record, unless DataField is a key field: then the character is
  // dropped (Key set to 0), as it is in "Edit"; in "Insert" every character is taken. May throw
  // what the engine's Edit throws (for instance read-only data).
  void KeyPress(char32_t& Key) override;
  // Locks or unlocks the edit's input for keys that change the text without a character
  // (Delete, cutting and pasting), as KeyPress does.
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  // Locks or unlocks the edit's input before the context menu or a middle click can paste.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Focuses the next control of the parent's tab-order list that can take the focus; from the
  // last position, the first such control.
  void FocusNextControl();

  // Forgets the data source when it goes.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // IPostedEdit: what the data set reads before a post.

  // This class: the data set posts bound edits of exactly this class.
  const TClassInfo& PostedClass() const override { return TQorFileDBEdit::StaticClass(); }
  // DataField.
  std::string PostedField() const override { return FDataField; }
  // The edit's text, as typed so far.
  std::string PostedText() const override { return Text(); }
  // Raises OnBeforeSetData when assigned.
  void DoBeforeSetData(const std::string& OldValue, std::string& NewValue) override;
  // Raises OnAfterSetData when assigned.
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

}  // namespace qf
