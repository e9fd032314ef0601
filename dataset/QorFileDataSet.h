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
// are copied into the pending record (BeforePost.cpp).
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

class IDataSourceLink;
class TDbMethods;

class TQorFileDataSet : public TComponent {
  T_DECLARE_CLASS()

 public:
  explicit TQorFileDataSet(TComponent* AOwner);
  ~TQorFileDataSet() override;

  // Published properties.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const TQorFileDbFileStr& AccessFile() const { return FAccessFile; }
  void SetAccessFile(const TQorFileDbFileStr& Value);
  const std::string& AccessUser() const { return FAccessUser; }
  void SetAccessUser(const std::string& Value);
  const TQorFileDbSchemaFileStr& SchemaFileName() const { return FSchemaFileName; }
  void SetSchemaFileName(const TQorFileDbSchemaFileStr& Value);
  bool DataReadOnly() const { return FDataReadOnly; }
  void SetDataReadOnly(bool Value);
  TStrings* FilterCommand() const { return FFilterLines.get(); }
  void SetFilterCommand(TStrings* Value);
  TDbMethods* DBMethods() const { return FDBMethods.get(); }
  // Copies the items of Value into the owned collection; the caller keeps Value.
  void SetDBMethods(TDbMethods* Value);
  bool OrderByDesc() const;
  void SetOrderByDesc(bool Value);

  // Public operations: each passes straight to the engine without testing Active.
  bool IsEmpty();
  void SetFiltered(bool Value);
  int RecordCount();
  void Delete();
  void Insert();
  bool Post();
  std::string FieldName(int Index);
  int RecNo();
  bool AddFilterCommand(const std::string& Line);
  void ClearFilterCommands();
  // The accessor whose field name equals Name, letter case ignored; none while inactive.
  TWarpFieldRef FieldByName(const std::string& Name) const;

  // Hands DBMethods to the engine; runs right after every Open.
  void ApplyDbMethods();

  // The engine (never null for a constructed data set) and the bound data source.
  IFileDataSet* Engine() const { return FEngine.Get(); }
  IDataSourceLink* DataSourceLink() const { return FDataSourceLink; }
  // Written only by the data source that binds or unbinds this data set.
  void SetDataSourceLink(IDataSourceLink* Value) { FDataSourceLink = Value; }
  bool ActivatePending() const { return FActivatePending; }
  int FieldCount() const { return FFieldList->Count(); }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  // The engine's handlers (public so that tests can drive them as the engine does).
  void DoDataChanged();
  void DoBeforePost();
  void DoStateChanged();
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
  std::unique_ptr<TDbMethods> FDBMethods;
};
