// TStrings and TStringList: lists of strings, each with an optional attached object.
//
// The list never owns its attached objects. Changes made between BeginUpdate and EndUpdate raise
// one OnChange at the final EndUpdate.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/Events.h"
#include "platform/toolkit/Persistent.h"

class TStrings : public TPersistent {
  T_DECLARE_CLASS()

 public:
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const = 0;
  virtual void PutObject(int Index, TObject* AObject) = 0;
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;

  std::string Strings(int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  int Add(const std::string& S);
  int AddObject(const std::string& S, TObject* AObject);
  void AddStrings(const TStrings& Source);
  int IndexOf(const std::string& S) const;
  int IndexOfObject(const TObject* AObject) const;
  // Lines joined with "\n" after each; SetText splits on "\n" (a "\r" before it is dropped).
  std::string Text() const;
  void SetText(const std::string& Value);
  std::vector<std::string> ToVector() const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // From another TStrings: copies the strings and their objects as one update.
  void Assign(TPersistent* Source) override;

 protected:
  virtual void SetUpdateState([[maybe_unused]] bool Updating) {}

 private:
  int FUpdateCount = 0;
};

class TStringList : public TStrings {
  T_DECLARE_CLASS()

 public:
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

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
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
