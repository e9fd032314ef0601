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

class TDbMethods;

// A failure reported by the record engine.
class EEngineError : public Exception {
  using Exception::Exception;
};

// The engine's notifications: data changed, before post, state changed, view reset.
using TEngineHandler = std::function<void()>;

struct IFileDataSet : IUnknown {
  static const TGUID& IID();  // {87DBD02A-ABC9-4D4B-B951-2A4F15E88FE9}

  // Hand-over; these report no failure.
  virtual void RegisterDataChangedHandler(TEngineHandler Handler) = 0;
  virtual void RegisterBeforePostHandler(TEngineHandler Handler) = 0;
  virtual void RegisterStateChangedHandler(TEngineHandler Handler) = 0;
  virtual void RegisterViewResetHandler(TEngineHandler Handler) = 0;
  // The engine keeps the pointer (not owned) and runs its procedures and triggers; nullptr clears it.
  virtual void SetDbMethods(TDbMethods* Methods) = 0;

  virtual TEngineValue Open() = 0;
  virtual void Close() = 0;
  virtual TEngineValue GetAccessUser() = 0;
  virtual void SetAccessUser(const TEngineValue& User) = 0;
  virtual void SetAccessFile(const TEngineValue& FileName) = 0;

  virtual TEngineValue GetBof() = 0;
  virtual TEngineValue GetEof() = 0;
  virtual TEngineValue GetIsEmpty() = 0;
  virtual TEngineValue GetRecordCount() = 0;
  virtual TEngineValue GetFieldCount() = 0;

  virtual void First() = 0;
  virtual void Prior() = 0;
  virtual void Next() = 0;
  virtual void Last() = 0;
  virtual void Insert() = 0;
  virtual void Edit() = 0;
  virtual void Delete() = 0;
  virtual TEngineValue Post() = 0;
  virtual TEngineValue GetState() = 0;

  virtual TEngineValue GetFieldName(const TEngineValue& Index) = 0;
  virtual TEngineValue GetFieldValue(const TEngineValue& FieldName) = 0;
  virtual void SetFieldValue(const TEngineValue& FieldName, const TEngineValue& Value) = 0;
  virtual TEngineValue GetActive() = 0;

  virtual TEngineValue GetResyncCount() = 0;
  virtual TEngineValue GetFiltered() = 0;
  virtual void SetFiltered(const TEngineValue& Value) = 0;
  virtual TEngineValue IsKeyField(const TEngineValue& FieldName) = 0;
  virtual void Cancel() = 0;
  virtual TEngineValue GetRecNo() = 0;
  virtual void GotoFilteredPosition(const TEngineValue& Position) = 0;
  virtual void StepNext() = 0;
  virtual void StepPrior() = 0;
  virtual void GotoRecNo(const TEngineValue& Position) = 0;
  virtual void ClearFilterCommands() = 0;
  virtual TEngineValue GetFieldSize(const TEngineValue& FieldName) = 0;
  virtual void LoadAccessFile(const TEngineValue& FileName) = 0;
  virtual TEngineValue AddFilterCommand(const TEngineValue& Line) = 0;
  virtual TEngineValue FieldExists(const TEngineValue& FieldName) = 0;
  virtual void SetEngineOptionA(const TEngineValue& Value) = 0;
  virtual void SetEngineOptionB(const TEngineValue& Value) = 0;
  virtual void ResyncStep() = 0;
  virtual TEngineValue GetDataReadOnly() = 0;
  virtual void SetDataReadOnly(const TEngineValue& Value) = 0;
  virtual TEngineValue IsRecordChanged() = 0;
  virtual void SetSchemaFileName(const TEngineValue& FileName) = 0;
  virtual TEngineValue GetOrderByDesc() = 0;
  virtual void SetOrderByDesc(const TEngineValue& Value) = 0;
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

// The creator of engine objects.
struct CoFileDataSet {
  static const TGUID& CLSID();  // {CF07E823-1AE2-497E-81E7-4F3880CA387F}
  // Creates an engine through the component-object runtime (EOleError when none is registered).
  static TComPtr<IFileDataSet> Create();
};
