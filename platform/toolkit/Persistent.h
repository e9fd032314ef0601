// TObject and TPersistent: the roots of the class library.
//
// Every class that takes part in streaming reports its run-time class description (TClassInfo,
// see TypInfo.h) through ClassType(); the exact class of an object is that description, so an
// exact-class test is `&Obj->ClassType() == &TFoo::StaticClass()`.
#pragma once

#include <string>

#include "platform/toolkit/SysUtils.h"

struct TClassInfo;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassType() const { return StaticClass(); }
  const std::string& ClassName() const;
  // True when this object's class is Info or derives from it.
  bool InheritsFrom(const TClassInfo& Info) const;
};

class TPersistent : public TObject {
 public:
  static const TClassInfo& StaticClass();
  const TClassInfo& ClassType() const override { return StaticClass(); }

  // Copies Source into this object. The base asks Source to AssignTo this object; when neither
  // knows the other, EConvertError "Cannot assign a <source> to a <dest>" is raised.
  virtual void Assign(TPersistent* Source);
  // The persistent that owns this one for naming and streaming (not necessarily for freeing).
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  virtual void AssignTo(TPersistent* Dest);
};

// Declares the static class description and its virtual accessor in a class body.
#define T_DECLARE_CLASS()                   \
 public:                                    \
  static const TClassInfo& StaticClass();   \
  const TClassInfo& ClassType() const override { return StaticClass(); }
