/*
 * Writes a root component and the components it owns as form definition text in the grammar
 * FormSyntax parses. TFormWriter walks depth first from the root. For each component it emits an
 * object line, its stored properties, the children that GetChildren reports, then end, indenting
 * two spaces per level. FOut collects the text and FWritten records the components already
 * written. Properties come from the class's property table and are written by kind. A value with
 * no form in the grammar raises EConvertError out of Run, and the partial text goes with the
 * writer.
 */
#include "platform/toolkit/FormWriter.h"

#include <set>

#include "platform/toolkit/Collection.h"
#include "platform/toolkit/FormSyntax.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

namespace {

class TFormWriter {
 public:
  explicit TFormWriter(TComponent* Root) : FRoot(Root) {}

  std::string Run() {
    WriteObject(*FRoot, 0);
    return FOut;
  }

 private:
  void Line(int Depth, const std::string& Text) {
    FOut.append(static_cast<size_t>(Depth) * 2, ' ');
    FOut += Text;
    FOut += '\n';
  }

  void WriteObject(TComponent& C, int Depth) {
    // The component is marked before its children are visited. A child that leads back to it is
    // therefore not written again.
    FWritten.insert(&C);
    // An unnamed component is written by its class alone, matching the parser's "object class"
    // form.
    Line(Depth, "object " + (C.Name().empty() ? C.ClassName() : C.Name() + ": " + C.ClassName()));
    WriteProps(C, "", Depth + 1);
    C.GetChildren(
        [&](TComponent* Child) {
          // A component reached twice (a faulty GetChildren) would otherwise be stored twice.
          if (Child != nullptr && Child->Owner() == FRoot && FWritten.count(Child) == 0)
            WriteObject(*Child, Depth + 1);
        },
        FRoot);
    Line(Depth, "end");
  }

  void WriteProps(TPersistent& O, const std::string& Prefix, int Depth) {
    // A property without an IsStored test is always written. Prefix carries a sub-object's path,
    // as in Font.Height.
    for (const TPropInfo* P : O.ClassType().AllProperties()) {
      if (P->IsStored && !P->IsStored(O)) continue;
      WriteProp(O, *P, Prefix + P->Name, Depth);
    }
  }

  void WriteProp(TPersistent& O, const TPropInfo& P, const std::string& Name, int Depth) {
    switch (P.Kind) {
      case TPropKind::Integer:
      case TPropKind::Boolean:
      case TPropKind::Enum:
      case TPropKind::Set: {
        int64_t V = P.GetOrd(O);
        // An ordinal equal to its DefaultOrd is left out. Without a DefaultOrd, the ordinal is
        // always written.
        if (P.DefaultOrd && *P.DefaultOrd == V) return;
        Line(Depth, Name + " = " + OrdinalText(P, V, Name));
        return;
      }
      case TPropKind::String:
        // Strings are written even when empty, as ''.
        Line(Depth, Name + " = " + Quote(P.GetStr(O), Name));
        return;
      case TPropKind::Strings: {
        // Each string goes on its own line, and ")" closes the last one. For example, 'a' and 'b'
        // give "Items = (", "'a'", "'b')". A missing object or one that is not a TStrings writes
        // nothing.
        auto* L = dynamic_cast<TStrings*>(P.GetObj(O));
        if (L == nullptr) return;
        if (L->Count() == 0) {
          Line(Depth, Name + " = ()");
          return;
        }
        Line(Depth, Name + " = (");
        for (int I = 0; I < L->Count(); ++I)
          Line(Depth + 1, Quote(L->Get(I), Name) + (I + 1 == L->Count() ? ")" : ""));
        return;
      }
      case TPropKind::Collection: {
        auto* C = dynamic_cast<TCollection*>(P.GetObj(O));
        if (C == nullptr) return;
        if (C->Count() == 0) {
          Line(Depth, Name + " = <>");
          return;
        }
        Line(Depth, Name + " = <");
        for (int I = 0; I < C->Count(); ++I) {
          Line(Depth + 1, "item");
          WriteProps(*C->Items(I), "", Depth + 2);
          // "end>" is read back as the keyword end followed by the symbol '>', which closes the
          // collection.
          Line(Depth + 1, I + 1 == C->Count() ? "end>" : "end");
        }
        return;
      }
      case TPropKind::Persistent: {
        TPersistent* Sub = P.GetObj(O);
        // A sub-object has no line of its own. Its properties are flattened under the prefix at
        // the same depth, so one with nothing stored leaves no trace.
        if (Sub != nullptr) WriteProps(*Sub, Name + ".", Depth);
        return;
      }
      case TPropKind::Component: {
        auto* Ref = dynamic_cast<TComponent*>(P.GetObj(O));
        if (Ref != nullptr) Line(Depth, Name + " = " + ReferenceName(*Ref, Name));
        return;
      }
      case TPropKind::Event: {
        std::string Method = P.GetStr(O);
        // An event is stored as a method name, and an empty name means no handler.
        if (!Method.empty()) Line(Depth, Name + " = " + Method);
        return;
      }
    }
  }

  static std::string OrdinalText(const TPropInfo& P, int64_t V, const std::string& Name) {
    switch (P.Kind) {
      case TPropKind::Boolean:
        return V != 0 ? "True" : "False";
      case TPropKind::Enum:
        if (P.Enum == nullptr) throw EConvertError("Property " + Name + " has no table of value names");
        return P.Enum->NameOf(static_cast<int>(V));
      case TPropKind::Set: {
        if (P.Enum == nullptr) throw EConvertError("Property " + Name + " has no table of value names");
        std::string S;
        // Each set bit is written by name. For example, V = 5 sets bits 0 and 2 and gives "[name0,
        // name2]" in the table's names.
        for (int Bit = 0; Bit < 64; ++Bit) {
          if ((V & (int64_t{1} << Bit)) == 0) continue;
          // NameOf refuses a bit without a name rather than dropping it silently.
          S += (S.empty() ? "" : ", ") + P.Enum->NameOf(Bit);
        }
        return "[" + S + "]";
      }
      default: {
        std::string Ident;
        // An integer with a named value (the clBtnFace kind) is written by that name, otherwise in
        // decimal.
        if (P.IntToIdent && P.IntToIdent(V, Ident)) return Ident;
        return IntToStr(V);
      }
    }
  }

  static std::string Quote(const std::string& S, const std::string& Name) {
    try {
      return FormSyntax::QuoteFormString(S);
    } catch (const EConvertError& E) {
      // The rethrow adds the property's name to the conversion message.
      throw EConvertError("Property " + Name + ": " + E.Message());
    }
  }

  std::string ReferenceName(const TComponent& Ref, const std::string& Name) const {
    if (Ref.Name().empty()) throw EConvertError("Property " + Name + " refers to a component without a name");
    // The root, its components, unowned components and components whose owner has no name are all
    // written by bare name.
    if (&Ref == FRoot || Ref.Owner() == FRoot || Ref.Owner() == nullptr || Ref.Owner()->Name().empty())
      return Ref.Name();
    // A component of another form: stored qualified, which this form alone cannot resolve.
    return Ref.Owner()->Name() + "." + Ref.Name();
  }

  TComponent* FRoot;
  std::set<const TComponent*> FWritten;
  std::string FOut;
};

}  // namespace

std::string WriteRootComponent(TComponent* Root) {
  // A null root is refused before any text is produced.
  if (Root == nullptr) throw EConvertError("No component to write");
  return TFormWriter(Root).Run();
}

}  // namespace qf
