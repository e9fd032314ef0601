// IFileDataSet: the record engine's interface, and CoFileDataSet, which creates an engine.
//
// One engine holds one table described by a schema file: a view of its records (filtered and in
// ascending or descending key order), a cursor on the current record, and a pending record while
// in state "Insert" or "Edit". Every failure is raised as an EEngineError; the engine leaves no
// half-done change behind. The four handlers are called synchronously, inside the operation that
// causes them, on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/EngineValue.h"
#include "platform/com/Com.h"

namespace qf {

class TDbMethods;

// A failure reported by the record engine.
class EEngineError : public Exception {
  using Exception::Exception;
};

// The engine's notifications: data changed, before post, state changed, view reset.
using TEngineHandler = std::function<void()>;

// The record engine's contract: one table, its view, a cursor and a pending record. Every
// operation that needs an open table throws EEngineError on a closed one unless said otherwise;
// positions count from 1, field indexes from 0, field names ignore letter case.
struct IFileDataSet : IUnknown {
  static const TGUID& IID();  // {87DBD02A-ABC9-4D4B-B951-2A4F15E88FE9}

  // Hand-over; these report no failure. Each replaces the handler given before.

  // Called after each change of the records or the cursor (a move, insert, post, delete,
  // cancel, order switch).
  virtual void RegisterDataChangedHandler(TEngineHandler Handler) = 0;
  // Called inside Post before the pending record is checked and stored: the last moment to
  // set its fields.
  virtual void RegisterBeforePostHandler(TEngineHandler Handler) = 0;
  // Called after each change of GetState.
  virtual void RegisterStateChangedHandler(TEngineHandler Handler) = 0;
  // Called when the view was rebuilt (a filter switched, other programs' changes taken in).
  virtual void RegisterViewResetHandler(TEngineHandler Handler) = 0;
  // The engine keeps the pointer (not owned) and runs its procedures and triggers; nullptr clears it.
  virtual void SetDbMethods(TDbMethods* Methods) = 0;

  // Opens the table of the schema file (SetSchemaFileName): reads the schema, opens its storage,
  // builds the view and goes to "Browse". Returns true; true at once when already open. Throws
  // EEngineError for a missing or malformed schema or storage, and inside a handler or trigger.
  virtual TEngineValue Open() = 0;
  // Closes the table, dropping a pending record, and goes to "Inactive"; nothing when closed.
  virtual void Close() = 0;
  // The user the access file is checked for and triggers are told as their caller.
  virtual TEngineValue GetAccessUser() = 0;
  // Sets the access user (see GetAccessUser).
  virtual void SetAccessUser(const TEngineValue& User) = 0;
  // Remembers the access file's name; LoadAccessFile reads it.
  virtual void SetAccessFile(const TEngineValue& FileName) = 0;

  // True when the cursor stands on the first record, or there is none.
  virtual TEngineValue GetBof() = 0;
  // True when the cursor stands on the last record, or there is none.
  virtual TEngineValue GetEof() = 0;
  // True when the view holds no record (or the table is closed).
  virtual TEngineValue GetIsEmpty() = 0;
  // The number of records in view (0 while closed).
  virtual TEngineValue GetRecordCount() = 0;
  // The number of fields of the schema (0 before the first Open).
  virtual TEngineValue GetFieldCount() = 0;

  // Moves to the first record of the view; takes other programs' changes in first.
  virtual void First() = 0;
  // Moves to the record before the current one (stays on the first); takes changes in first.
  virtual void Prior() = 0;
  // Moves to the record after the current one (stays on the last); takes changes in first.
  virtual void Next() = 0;
  // Moves to the last record of the view; takes changes in first.
  virtual void Last() = 0;
  // Starts a new empty record ("Insert") after the before-insert triggers. Throws in another
  // state than "Browse", without the insert right, or when a trigger refuses.
  virtual void Insert() = 0;
  // Starts editing the current record ("Edit"); nothing in "Insert" or "Edit". Throws on an
  // empty view, without the edit right, when a trigger refuses, and when another program
  // changed the record since it was read (it is then brought up to date: look, then Edit again).
  virtual void Edit() = 0;
  // Deletes the current record in one transaction. Throws in another state than "Browse", on an
  // empty view, without the delete right, when a trigger refuses or another program changed it.
  virtual void Delete() = 0;
  // Stores the pending record in one transaction and goes back to "Browse", the cursor on the
  // stored record. Returns true. Throws, keeping the record pending, when there is none, the
  // right is missing, a key field is empty or taken, a trigger refuses, or another program
  // changed the record since Edit.
  virtual TEngineValue Post() = 0;
  // "Inactive", "Browse", "Insert" or "Edit".
  virtual TEngineValue GetState() = 0;

  // The name of field Index; throws when out of range or before the first Open.
  virtual TEngineValue GetFieldName(const TEngineValue& Index) = 0;
  // The field's value in the current record as stored: in "Edit" the value before the edit, in
  // "Insert" the value of the record the cursor stood on when Insert began (not the new record's);
  // "" on an empty view. Never the pending record: GetPendingFieldValue reads that. Throws for a
  // field the table does not have.
  virtual TEngineValue GetFieldValue(const TEngineValue& FieldName) = 0;
  // Sets the field in the pending record. Throws outside "Insert" and "Edit", for an unknown
  // field, and for a value that is not UTF-8, holds a NUL or is longer than the field.
  virtual void SetFieldValue(const TEngineValue& FieldName, const TEngineValue& Value) = 0;
  // True while the table is open.
  virtual TEngineValue GetActive() = 0;

  // Gathers other programs' changes since the view was last brought up to date and returns how
  // many ResyncStep calls take them in (0: the view is current).
  virtual TEngineValue GetResyncCount() = 0;
  // True while the filter lines are applied.
  virtual TEngineValue GetFiltered() = 0;
  // Applies the filter lines (true) or shows every record (false); on a closed table, at Open.
  // Throws when a line names a field the table does not have.
  virtual void SetFiltered(const TEngineValue& Value) = 0;
  // True when the field is a key field; false for an unknown field or before the first Open.
  virtual TEngineValue IsKeyField(const TEngineValue& FieldName) = 0;
  // Drops the pending record and goes back to "Browse"; nothing in another state.
  virtual void Cancel() = 0;
  // The current record's position in the view, from 1; -1 when there is none.
  virtual TEngineValue GetRecNo() = 0;
  // Moves to Position and reads that record again from storage, without a data-change
  // notification (a view reset when it changed). For redraws.
  virtual void GotoFilteredPosition(const TEngineValue& Position) = 0;
  // Quiet moves (no notification, no changes taken in), for redraws; nothing when closed.
  virtual void StepNext() = 0;
  // Quiet move to the record before; nothing when closed.
  virtual void StepPrior() = 0;
  // Quiet move to Position (from 1); nothing when closed.
  virtual void GotoRecNo(const TEngineValue& Position) = 0;
  // Forgets every filter line given with AddFilterCommand.
  virtual void ClearFilterCommands() = 0;
  // The field's size in characters; throws for an unknown field.
  virtual TEngineValue GetFieldSize(const TEngineValue& FieldName) = 0;
  // Reads the access file FileName (format in record-engine-formats.md). Throws when it cannot
  // be read or is malformed; the user may then only read.
  virtual void LoadAccessFile(const TEngineValue& FileName) = 0;
  // Adds a filter line (layout in record-engine-formats.md); it applies at the next
  // SetFiltered(true). Returns true whenever it returns: a line that cannot apply is not added
  // and throws EEngineError instead (a malformed line, and on an open table a line that names no
  // field of it or starts beyond the field's size). It never returns false.
  virtual TEngineValue AddFilterCommand(const TEngineValue& Line) = 0;
  // True when the table has the field; false before the first Open.
  virtual TEngineValue FieldExists(const TEngineValue& FieldName) = 0;
  // True: moves do not take other programs' changes in (the data set sets false).
  virtual void SetEngineOptionA(const TEngineValue& Value) = 0;
  // True: a post is acknowledged before the disk confirmed it (faster; the last posts may be
  // lost when the machine loses power); false (the data set's choice) waits for the disk.
  virtual void SetEngineOptionB(const TEngineValue& Value) = 0;
  // Takes in the next of the changes GetResyncCount gathered; nothing when none is left.
  virtual void ResyncStep() = 0;
  // True when nothing may be written: read-only was asked, or the access user has no right.
  virtual TEngineValue GetDataReadOnly() = 0;
  // Opens the next table for reading only (true) or not.
  virtual void SetDataReadOnly(const TEngineValue& Value) = 0;
  // True when another program changed or deleted the current record since it was read.
  virtual TEngineValue IsRecordChanged() = 0;
  // The schema file the next Open reads.
  virtual void SetSchemaFileName(const TEngineValue& FileName) = 0;
  // True for descending key order.
  virtual TEngineValue GetOrderByDesc() = 0;
  // Switches the key order; the view is reordered at once when open.
  virtual void SetOrderByDesc(const TEngineValue& Value) = 0;
  // The field's value in the pending record, which the next Post stores: what SetFieldValue
  // wrote since Insert (empty fields otherwise) or Edit (the stored values otherwise). Inside
  // Post the before-post handler has already written the bound controls' values into it, so a
  // before-post trigger reads exactly what is about to be stored. Throws outside "Insert" and
  // "Edit" and for a field the table does not have.
  virtual TEngineValue GetPendingFieldValue(const TEngineValue& FieldName) = 0;
};

// What a program needs to show other programs' changes as they happen; an engine may offer it
// besides IFileDataSet (QueryInterface). It only tells: GetResyncCount and ResyncStep still
// take the changes in.
struct IOthersChanges : IUnknown {
  static const TGUID& IID();  // {C51684AD-80CA-4A47-813D-B46162A62732}

  // A descriptor that turns readable when another program may have changed the open table
  // (OthersChanged empties it), or -1 when the table gives no such signal and OthersChanged is
  // to be asked on a timer. It stays the same while the table is open.
  virtual int ChangeSignal() = 0;
  // A cheap look that reads no records: true when another program may have changed the table
  // since this engine last took changes in (a move or GetResyncCount). It stays true until then.
  virtual bool OthersChanged() = 0;
  // A mark of the current record that survives other programs' changes; empty without one.
  virtual std::string GetBookmark() = 0;
  // The view position (from 1) of the marked record now, 0 when it is gone or not shown.
  virtual int32_t BookmarkRecNo(const std::string& Bookmark) = 0;
};

// The engine's IOthersChanges, or nullptr for none (or an engine that does not offer it).
TComPtr<IOthersChanges> OthersChangesOf(IFileDataSet* Engine);

// Ordering the view by any field; an engine may offer it besides IFileDataSet (QueryInterface).
// A field order sorts by the field's text, then by the key in the same direction, so no two
// records tie. It lasts while the table is open: Close and SetOrderByDesc return to key order.
struct IFieldOrder : IUnknown {
  static const TGUID& IID();  // {5B0E7C14-3D8A-4F21-9C6E-A47B12D9E805}

  // Orders the view by the field named FieldName, ascending or descending, with the key (in the
  // same direction) breaking ties; an empty name returns to key order in that direction. The
  // cursor stays on its record; a filter applies within the order. Raises EEngineError for an
  // unknown field, and outside "Browse".
  virtual void SetViewOrder(const std::string& FieldName, bool Descending) = 0;
  // The name of the field the view is ordered by, as the schema spells it; "" in key order.
  virtual std::string GetViewOrderField() = 0;
  // True when the view (in field or key order) is descending; the same as GetOrderByDesc.
  virtual bool GetViewOrderDescending() = 0;
  // The record number (from 1, in the current order and filter) of the first record at or after
  // record number From whose field FieldName starts with Prefix, letter case ignored in every
  // script; 0 when none does. Does not move the cursor. Raises EEngineError for an unknown field
  // and on a closed table.
  virtual int32_t FindPrefix(const std::string& FieldName, const std::string& Prefix, int32_t From) = 0;
};

// The engine's IFieldOrder, or nullptr for none (or an engine that does not offer it).
TComPtr<IFieldOrder> FieldOrderOf(IFileDataSet* Engine);

// The creator of engine objects.
struct CoFileDataSet {
  static const TGUID& CLSID();  // {CF07E823-1AE2-497E-81E7-4F3880CA387F}
  // Creates an engine through the component-object runtime (EOleError when none is registered).
  static TComPtr<IFileDataSet> Create();
};

}  // namespace qf
