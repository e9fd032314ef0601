// TObject and TPersistent: the roots of the class library.
//
// Every class that takes part in streaming reports its run-time class description (TClassInfo,
// see TypInfo.h) through ClassType(); the exact class of an object is that description, so an
// exact-class test is `&Obj->ClassType() == &TFoo::StaticClass()`.
#pragma once

#include <string>

#include "platform/toolkit/SysUtils.h"

namespace qf {

struct TClassInfo;

// The root of the toolkit's classes: not copyable, with a class description at run time.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The description of this class (name, parent, published properties, constructor).
  static const TClassInfo& StaticClass();
  // The description of the object's own class; each class overrides it (T_DECLARE_CLASS).
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  // The name of the object's own class ("TQorFileDBEdit").
  const std::string& ClassName() const;
  // True when this object's class is Info or derives from it.
  bool InheritsFrom(const TClassInfo& Info) const;
};

// An object whose state can be copied from another (Assign) and written in a stored form.
class TPersistent : public TObject {
 public:
  // The description of this class.
  static const TClassInfo& StaticClass();
  // The description of the object's own class.
  const TClassInfo& ClassType() const override { return StaticClass(); }

  // Copies Source into this object. The base asks Source to AssignTo this object; when neither
  // knows the other, EConvertError "Cannot assign a <source> to a <dest>" is raised.
  virtual void Assign(TPersistent* Source);
  // The persistent that owns this one for naming and streaming (not necessarily for freeing).
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  // Copies this object into Dest, for a Dest class that does not know this one; the base raises
  // EConvertError.
  virtual void AssignTo(TPersistent* Dest);
};

// Declares the static class description and its virtual accessor in a class body; a class that
// is created from stored forms or published properties uses it, and defines StaticClass. It names
// the namespace itself, so a class outside namespace qf may use it.
#define T_DECLARE_CLASS()                       \
 public:                                        \
  static const ::qf::TClassInfo& StaticClass(); \
  const ::qf::TClassInfo& ClassType() const override { return StaticClass(); }  // StaticClass and its ClassType

}  // namespace qf
