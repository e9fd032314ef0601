/*
 * Implements the shared TStrings operations on top of the abstract Count, Get, GetObject, Insert,
 * PutObject, Delete and Clear, and TStringList's in-memory storage of string and object pairs.
 * AddStrings, SetText and Assign wrap their work in BeginUpdate and EndUpdate, and the update
 * counter gates TStringList's events. Outside an update, each change raises OnChanging before it
 * and OnChange after it. Inside an update, those per-change events are held back, and the
 * outermost EndUpdate raises a single OnChange. On an exception, the bulk operations end their
 * update before rethrowing.
 */
#include "platform/toolkit/Strings.h"

#include "platform/toolkit/TypInfo.h"

namespace qf {

// ---- TStrings -----------------------------------------------------------------------------------

const TClassInfo& TStrings::StaticClass() {
  static const TClassInfo Info{"TStrings", &TPersistent::StaticClass(), {}, {}, {}};
  return Info;
}

void TStrings::Put(int Index, const std::string& S) {
  // The object is read before Delete removes the pair, so InsertObject can put it back with the
  // new string at the same index.
  TObject* Obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, Obj);
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

int TStrings::Add(const std::string& S) {
  int Index = Count();
  Insert(Index, S);
  return Index;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  int Index = Count();
  InsertObject(Index, S, AObject);
  return Index;
}

void TStrings::AddStrings(const TStrings& Source) {
  BeginUpdate();
  try {
    // Each pair goes through AddObject, so a subclass's InsertObject sees every item, while the
    // enclosing update holds back the per-item events.
    for (int I = 0; I < Source.Count(); ++I) AddObject(Source.Get(I), Source.GetObject(I));
  } catch (...) {
    // Ending the update before rethrowing keeps a failed copy from leaving UpdateCount raised and
    // TStringList's events silenced.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::IndexOf(const std::string& S) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(Get(I), S)) return I;
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int I = 0; I < Count(); ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

std::string TStrings::Text() const {
  std::string R;
  for (int I = 0; I < Count(); ++I) {
    R += Get(I);
    // Every line, the last included, gets a trailing '\n': {"a","b"} gives "a\nb\n", and an empty
    // list gives "".
    R += '\n';
  }
  return R;
}

void TStrings::SetText(const std::string& Value) {
  BeginUpdate();
  try {
    Clear();
    size_t Start = 0;
    // The loop stops once Start reaches the end, so a trailing '\n' adds no empty line: "a\r\nb"
    // gives "a","b"; "a\n" gives just "a"; "a\n\nb" gives "a","","b".
    while (Start < Value.size()) {
      size_t End = Value.find('\n', Start);
      if (End == std::string::npos) End = Value.size();
      size_t LineEnd = End;
      // The LineEnd > Start test keeps an empty line from reading the byte before Start.
      if (LineEnd > Start && Value[LineEnd - 1] == '\r') --LineEnd;
      Add(Value.substr(Start, LineEnd - Start));
      Start = End + 1;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> R;
  R.reserve(static_cast<size_t>(Count()));
  for (int I = 0; I < Count(); ++I) R.push_back(Get(I));
  return R;
}

void TStrings::BeginUpdate() {
  // Post-increment: only the call that takes the count from 0 to 1 calls SetUpdateState; nested
  // calls just count.
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  // The FUpdateCount > 0 test turns an unmatched EndUpdate into a no-op instead of driving the
  // count negative.
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TStrings*>(Source);
  if (Other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this early return, Clear would empty the source before AddStrings copied it.
  if (Other == this) return;
  BeginUpdate();
  try {
    Clear();
    AddStrings(*Other);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- TStringList --------------------------------------------------------------------------------

const TClassInfo& TStringList::StaticClass() {
  static const TClassInfo Info{"TStringList", &TStrings::StaticClass(), {}, {}, {}};
  return Info;
}

void TStringList::CheckIndex(int Index) const {
  // Valid indexes run from 0 to Count-1; index 5 in a list of 5 raises "List index out of bounds
  // (5)".
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

std::string TStringList::Get(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].S;
}

void TStringList::Put(int Index, const std::string& S) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].S = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].Object = AObject;
  Changed();
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  // Unlike CheckIndex, Index == Count is accepted here and appends.
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  Changing();
  FList.insert(FList.begin() + Index, TItem{S, AObject});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FList.erase(FList.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // An empty list changes nothing, so no events are raised.
  if (FList.empty()) return;
  Changing();
  FList.clear();
  Changed();
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
  // At the outermost EndUpdate the count is already back to 0, so Changed raises OnChange once,
  // whether or not anything changed.
  if (Updating)
    Changing();
  else
    Changed();
}

}  // namespace qf
