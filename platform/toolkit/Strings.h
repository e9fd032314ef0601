// TStrings and TStringList: lists of strings, each with an optional attached object.
//
// The list never owns its attached objects. Changes made between BeginUpdate and EndUpdate raise
// one OnChange at the final EndUpdate.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/Events.h"
#include "platform/toolkit/Persistent.h"

namespace qf {

// The interface of a list of strings with attached objects; TStringList stores one. Indexes run
// from 0; an index outside the list raises EListError in TStringList.
class TStrings : public TPersistent {
  T_DECLARE_CLASS()

 public:
  // The number of strings.
  virtual int Count() const = 0;
  // The string at Index.
  virtual std::string Get(int Index) const = 0;
  // Replaces the string at Index, keeping its object. The base deletes and inserts again.
  virtual void Put(int Index, const std::string& S);
  // The object attached at Index (not owned), or nullptr.
  virtual TObject* GetObject(int Index) const = 0;
  // Attaches AObject (not owned) at Index, replacing the object there.
  virtual void PutObject(int Index, TObject* AObject) = 0;
  // Inserts S without an object before Index; Index = Count appends.
  virtual void Insert(int Index, const std::string& S) = 0;
  // Inserts S with AObject before Index. The base runs Insert, then PutObject.
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  // Removes the string at Index; its object is not freed.
  virtual void Delete(int Index) = 0;
  // Removes every string; no object is freed.
  virtual void Clear() = 0;

  // Get(Index).
  std::string Strings(int Index) const { return Get(Index); }
  // GetObject(Index).
  TObject* Objects(int Index) const { return GetObject(Index); }
  // Appends S and gives its index.
  int Add(const std::string& S);
  // Appends S with AObject and gives its index.
  int AddObject(const std::string& S, TObject* AObject);
  // Appends every string of Source with its object, as one update.
  void AddStrings(const TStrings& Source);
  // The index of the first string equal to S, letter case ignored, or -1.
  int IndexOf(const std::string& S) const;
  // The index of the first string with AObject attached, or -1.
  int IndexOfObject(const TObject* AObject) const;
  // Lines joined with "\n" after each; SetText splits on "\n" (a "\r" before it is dropped).
  std::string Text() const;
  void SetText(const std::string& Value);
  // The strings, in order, without their objects.
  std::vector<std::string> ToVector() const;

  // Starts an update; calls nest. The outermost one calls SetUpdateState(true).
  void BeginUpdate();
  // Ends one BeginUpdate; the outermost one calls SetUpdateState(false). Without a BeginUpdate it
  // does nothing.
  void EndUpdate();
  // The number of BeginUpdate calls not yet ended.
  int UpdateCount() const { return FUpdateCount; }

  // From another TStrings: copies the strings and their objects as one update.
  void Assign(TPersistent* Source) override;

 protected:
  // Called when the outermost update starts (true) and ends (false); the base does nothing.
  virtual void SetUpdateState([[maybe_unused]] bool Updating) {}

 private:
  int FUpdateCount = 0;
};

// A list of strings stored in memory, in the order given, with change events.
class TStringList : public TStrings {
  T_DECLARE_CLASS()

 public:
  // An empty list.
  TStringList() = default;

  int Count() const override { return static_cast<int>(FList.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;

  // Raised after each change outside an update, and when the outermost update ends (also when
  // nothing changed in it).
  TNotifyEvent OnChange;
  // Raised before each change outside an update, and when the outermost update starts.
  TNotifyEvent OnChanging;

 protected:
  // Raises OnChanging when the update starts and OnChange when it ends.
  void SetUpdateState(bool Updating) override;

 private:
  struct TItem {
    std::string S;
    TObject* Object = nullptr;
  };
  void CheckIndex(int Index) const;
  void Changing();
  void Changed();

  std::vector<TItem> FList;
};

}  // namespace qf
