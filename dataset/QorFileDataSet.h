// TQorFileDataSet: the non-visual component that fronts one record engine.
//
// Ownership: the data set creates its engine (through CoFileDataSet) and holds the only
// reference; it owns its filter command lines, its procedure collection (DBMethods) and, while
// active, one field accessor per engine field. It never owns its data source: the data source
// writes and clears the back reference (SetDataSourceLink), and the data set only calls it.
//
// Invariants: the field accessors exist only between an activation and the next deactivation;
// an accessor's data set reference is cleared before it is freed. Property writers act at once:
// AccessFile, AccessUser, SchemaFileName and OrderByDesc reach the engine immediately;
// DataReadOnly only while inactive; FilterCommand at the next activation.
//
// Notifications: the engine calls the four handlers synchronously inside the operation that
// causes them. Data changed: ResetGridTops, RefreshNavigators, RefreshControls. State changed:
// RefreshNavigators, UpdateGridStates. View reset: ResetGridTops. Before post: the bound values
// are copied into the pending record (DoBeforePost).
//
// Activation is all or nothing: when any of its steps fails, the engine is closed again, the
// field accessors are dropped, the controls are drawn as for a closed data set, and the error
// goes to the caller; Active is true only after an activation that completed.
//
// Stored forms: a stored Active true is deferred while the form loads and carried out when the
// next component is inserted into the form, with every stored property of the data set already
// applied. When that made the engine active, Loaded completes the activation once the
// references between the components are in place (redraw, navigator and grid states, field
// accessors). A deferred activation that fails does not stop the load: the data set stays
// closed, is not tried again during that load, and the error is shown through the application
// (ApplicationHandleException).
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "dataset/DataAwareTypes.h"
#include "dataset/WarpField.h"
#include "engine/FileDataSet.h"
#include "platform/toolkit/Component.h"
#include "platform/toolkit/Strings.h"

namespace qf {

class IDataSourceLink;
class TDbMethods;

// The data set: one table, opened through its own record engine, that bound controls show and
// edit through a TQorFileDataSource.
class TQorFileDataSet : public TComponent {
  T_DECLARE_CLASS()

 public:
  // Creates the data set, owned by AOwner (nullptr: the caller frees it), and its engine.
  // Throws EOleError when no engine is registered (RegisterRecordEngine was not called).
  explicit TQorFileDataSet(TComponent* AOwner);
  // Releases the engine (the only reference: the engine ends itself and its table with it), then
  // frees the field accessors.
  ~TQorFileDataSet() override;

  // Published properties.

  // True once an activation completed and until the data set is closed.
  bool Active() const { return FActive; }
  // True opens the table (schema, procedures, filter lines, access file; then the bound controls
  // are drawn and the field accessors made); false closes it. An activation that fails leaves the
  // data set closed and throws the engine's EEngineError (for instance a missing or malformed
  // schema). While a stored form loads, true is kept and carried out later (see the file notes).
  void SetActive(bool Value);
  // The access file that says what each user may do; empty for none. Reaches the engine at once.
  const TQorFileDbFileStr& AccessFile() const { return FAccessFile; }
  void SetAccessFile(const TQorFileDbFileStr& Value);
  // The user the engine checks the access file for and tells triggers as their caller.
  const std::string& AccessUser() const { return FAccessUser; }
  void SetAccessUser(const std::string& Value);
  // The schema file of the table; set before Active. Reaches the engine at once.
  const TQorFileDbSchemaFileStr& SchemaFileName() const { return FSchemaFileName; }
  void SetSchemaFileName(const TQorFileDbSchemaFileStr& Value);
  // True opens the table for reading only. Set while closed; a write while open is ignored.
  bool DataReadOnly() const { return FDataReadOnly; }
  void SetDataReadOnly(bool Value);
  // The filter command lines (layout in record-engine-formats.md) that the next activation adds
  // to the engine; owned by the data set. The setter copies Value's lines (nullptr clears them).
  TStrings* FilterCommand() const { return FFilterLines.get(); }
  void SetFilterCommand(TStrings* Value);
  // The procedures and triggers (owned) that every activation hands to the engine.
  TDbMethods* DBMethods() const { return FDBMethods.get(); }
  // Copies the items of Value into the owned collection; the caller keeps Value.
  void SetDBMethods(TDbMethods* Value);
  // True for descending key order. Setting it over a record being edited or inserted first asks
  // the data source to settle it (throws EAbort when the person keeps editing, Exception when
  // no data source is bound); then the engine reorders its view.
  bool OrderByDesc() const;
  void SetOrderByDesc(bool Value);
  // The field the view is ordered by, "" for key order; OrderByDesc gives the direction, and the
  // key (in the same direction) orders records with equal values. Setting it settles a record
  // being edited or inserted first, as SetOrderByDesc does (and SetOrderByDesc returns to key
  // order). It is kept while the data set is closed and applied by the next activation; an
  // engine without field orders (no IFieldOrder) stays in key order, and OrderField then reads "".
  std::string OrderField() const;
  void SetOrderField(const std::string& Value);
  // Field ("" for key order) and direction at once, settling a record being edited first.
  void SetViewOrder(const std::string& Field, bool Descending);

  // Public operations: each passes straight to the engine without testing Active. On a closed
  // data set the questions answer as the engine does while closed (IsEmpty true, RecordCount 0,
  // RecNo -1), and what needs an open table (Insert, Post, Delete, FieldName) throws the
  // engine's EEngineError.

  // True when the view holds no record.
  bool IsEmpty();
  // Switches the filter lines on (only records that pass every line are in view) or off. Over a
  // record being edited or inserted, settles it first as SetOrderByDesc does.
  void SetFiltered(bool Value);
  // The number of records in view (those that pass the filter when it is on).
  int RecordCount();
  // Deletes the current record in one transaction; throws when the access file or a
  // before-delete trigger refuses, or the view is empty.
  void Delete();
  // Starts a new, empty record (state "Insert"); it is stored by Post.
  void Insert();
  // Stores the pending record of Insert or Edit in one transaction: the bound controls' values
  // are copied into it first (before-post handler), then the engine checks the key, the access
  // file and the before-post triggers. Returns true when the record was stored; throws
  // EEngineError with the reason when it was refused, and the record stays pending.
  bool Post();
  // The name of field Index (from 0, in schema order).
  std::string FieldName(int Index);
  // The current record's position in the view, from 1.
  int RecNo();
  // Adds one filter line to the engine (it applies from the next SetFiltered(true)). Returns
  // true whenever it returns, never false (the result is kept for callers that test it): a line
  // that cannot apply (malformed; on an open table one naming no field of it or starting beyond
  // the field's size) is not added and throws EEngineError that quotes it and says why.
  bool AddFilterCommand(const std::string& Line);
  // Drops every filter line the engine holds.
  void ClearFilterCommands();
  // The accessor whose field name equals Name, letter case ignored; none while inactive. Its
  // AsString reads the current record as stored, also while a record is inserted or edited (see
  // TWarpField); PendingValue reads the record being inserted or edited.
  TWarpFieldRef FieldByName(const std::string& Name) const;
  // The value of field Name (letter case ignored) in the record being inserted or edited: the
  // values that the next Post stores. Inside Post the bound controls' values have already been
  // copied into that record, so a before-post trigger reads here exactly what is about to be
  // stored (FieldByName would give the stored current record instead). Throws EEngineError when
  // no record is being inserted or edited, on a closed data set, and for a field the table does
  // not have.
  std::string PendingValue(const std::string& Name);

  // Hands DBMethods to the engine; runs right after every Open.
  void ApplyDbMethods();

  // The engine (never null for a constructed data set): moves (First, Next, GotoRecNo), Edit,
  // Cancel and field values are asked of it directly. The data set keeps the only reference.
  IFileDataSet* Engine() const { return FEngine.Get(); }
  // The data source bound to this data set, or nullptr.
  IDataSourceLink* DataSourceLink() const { return FDataSourceLink; }
  // Written only by the data source that binds or unbinds this data set.
  void SetDataSourceLink(IDataSourceLink* Value) { FDataSourceLink = Value; }
  // True while a stored Active true waits for the form's load to end.
  bool ActivatePending() const { return FActivatePending; }
  // The number of field accessors: the table's fields while active, 0 while closed.
  int FieldCount() const { return FFieldList->Count(); }

  // Clears the data source reference when that component goes.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Completes an activation that a stored form deferred (see the file notes).
  void Loaded() override;

  // The engine's handlers (public so that tests can drive them as the engine does).

  // Data changed: grid windows back to their tops, navigators and bound controls redrawn.
  void DoDataChanged();
  // Before post: the bound edits' and grids' values are copied into the pending record.
  void DoBeforePost();
  // State changed (browse, edit, insert): navigators and grids follow.
  void DoStateChanged();
  // View reset (filter or order switched): grid windows back to their tops.
  void DoViewReset();

 private:
  void Activate();
  // Steps 2 to 7 of the activation: open, procedures, filter, access file, first redraw.
  void OpenAndApply();
  // Steps 8 and 9: navigator and grid states, field accessors.
  void CompleteActivation();
  void Deactivate();
  // Undoes a failed activation: closed, no accessors, controls redrawn; raises nothing.
  void AbandonActivation() noexcept;
  void FailDeferredActivation(const std::exception& E);
  void FreeFieldList();
  // Before a filter or order switch: a record being edited or inserted is settled through the data
  // source (saved or discarded as the person answers); raises EAbort when the person chose to stay
  // with it, and an error when no data source can ask.
  void SettleBeforeViewChange();
  void InsertWalk(int Count);
  void EditWalk(int Count);

  bool FActivatePending = false;
  IDataSourceLink* FDataSourceLink = nullptr;
  std::unique_ptr<TStringList> FFieldList;
  std::unique_ptr<TStringList> FFilterLines;
  TComPtr<IFileDataSet> FEngine;
  std::string FAccessUser;
  TQorFileDbFileStr FAccessFile;
  TQorFileDbSchemaFileStr FSchemaFileName;
  bool FActive = false;
  bool FDataReadOnly = false;
  std::string FOrderField;  // what the next activation orders by; the engine's order while open
  // The engine's order field as last read while open (painting asks for it often); forgotten at
  // every change of the order and at every opening and closing.
  mutable std::string FViewOrderRead;
  mutable bool FViewOrderKnown = false;
  std::unique_ptr<TDbMethods> FDBMethods;
};

}  // namespace qf
