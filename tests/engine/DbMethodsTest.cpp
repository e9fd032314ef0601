/*
 * Tests TDbMethods, a collection whose TDbProcItem entries each describe a database procedure or
 * trigger and each hold a collection of TDbProcParamItem parameters. The fixture gives the
 * collection a bare TPersistent stub as owner, and NewItem casts the result of Add to TDbProcItem.
 * The checks cover defaults, how the display name is built from the trigger flag, moment and
 * description, and what Assign copies. They also cover the published property table that a stored
 * form reads and writes through.
 */
#include <gtest/gtest.h>

#include "engine/DbMethods.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

namespace {

struct TOwnerStub : TPersistent {};

struct DbMethods : ::testing::Test {
  TOwnerStub Owner;
  TDbMethods Methods{&Owner};
  TDbProcItem* NewItem() { return static_cast<TDbProcItem*>(Methods.Add()); }
};

}  // namespace

TEST_F(DbMethods, NewItemsShowTheirDefaults) {
  TDbProcItem* Item = NewItem();
  EXPECT_EQ(Item->GetDisplayName(), "DB Procedure : NewProcedure( )");
  EXPECT_FALSE(Item->BeATrigger());
  EXPECT_EQ(Item->TriggerTime(), trgDisabled);
  EXPECT_FALSE(Item->OnExecuteProc.Assigned());
  ASSERT_NE(Item->ProcParams(), nullptr);
  EXPECT_EQ(Item->ProcParams()->GetOwner(), &Owner) << "the parameters name the data set as owner";
  TDbProcParamItem* Param = Item->ProcParams()->Add();
  EXPECT_EQ(Param->GetDisplayName(), "< Input > Param : NewProcParam");
  EXPECT_EQ(Param->InOutType(), pmInput);
}

TEST_F(DbMethods, ItemDisplayNameFollowsEveryMomentAndDescription) {
  struct {
    bool Trigger;
    TCallTriggerTiming Time;
    const char* Descrip;
    const char* Expected;
  } const Cases[] = {
      {true, trgDisabled, "", "DB Trigger - [ *Disabled* ] : NewTrigger( )"},
      {true, trgBeforeInsert, "X", "DB Trigger - [ BeforeInsert ] : X( )"},
      {true, trgAfterInsert, "X", "DB Trigger - [ AfterInsert  ] : X( )"},
      {true, trgBeforeEdit, "X", "DB Trigger - [ BeforeEdit   ] : X( )"},
      {true, trgAfterEdit, "X", "DB Trigger - [ AfterEdit    ] : X( )"},
      {true, trgBeforeDelete, "X", "DB Trigger - [ BeforeDelete ] : X( )"},
      {true, trgAfterDelete, "X", "DB Trigger - [ AfterDelete  ] : X( )"},
      {true, trgBeforePost, "X", "DB Trigger - [ BeforePost   ] : X( )"},
      {true, trgAfterPost, "取得新增後資料筆數", "DB Trigger - [ AfterPost    ] : 取得新增後資料筆數( )"},
      {true, trgAfterPost, " ", "DB Trigger - [ AfterPost    ] :  ( )"},
      {false, trgAfterPost, "", "DB Procedure : NewProcedure( )"},
      {false, trgBeforeEdit, "Calc", "DB Procedure : Calc( )"},
  };
  // Moment labels are padded to twelve characters, the length of BeforeInsert, so the brackets
  // line up. An empty description becomes NewTrigger or NewProcedure depending on the flag, while
  // a single space is kept as given.
  for (const auto& C : Cases) {
    TDbProcItem* Item = NewItem();
    Item->SetBeATrigger(C.Trigger);
    Item->SetTriggerTime(C.Time);
    Item->SetProcDescrip(C.Descrip);
    EXPECT_EQ(Item->GetDisplayName(), C.Expected);
  }
}

TEST_F(DbMethods, DroppingTheTriggerFlagKeepsTheMomentButDropsItsLabel) {
  TDbProcItem* Item = NewItem();
  Item->SetBeATrigger(true);
  Item->SetTriggerTime(trgAfterPost);
  Item->SetBeATrigger(false);
  EXPECT_EQ(Item->TriggerTime(), trgAfterPost);
  EXPECT_EQ(Item->GetDisplayName(), "DB Procedure : NewProcedure( )");
  // A display name set directly is returned as given.
  Item->SetDisplayName("free text");
  EXPECT_EQ(Item->GetDisplayName(), "free text");
}

TEST_F(DbMethods, ParameterDisplayNameShowsDirectionAndDescriptionButNotValue) {
  TDbProcParamItem* Param = NewItem()->ProcParams()->Add();
  Param->SetInOutType(pmResult);
  EXPECT_EQ(Param->GetDisplayName(), "( Result ) Param : NewProcParam");
  // The value never appears in the display name.
  Param->SetValue("42");
  EXPECT_EQ(Param->GetDisplayName(), "( Result ) Param : NewProcParam");
  Param->SetInOutType(pmInput);
  Param->SetDescrip("參數1");
  EXPECT_EQ(Param->GetDisplayName(), "< Input > Param : 參數1");
}

TEST_F(DbMethods, AssignCopiesValuesNewParametersAndTheSameHandlerButNotTheDisplayName) {
  TDbProcItem* Source = NewItem();
  Source->SetBeATrigger(true);
  Source->SetTriggerTime(trgBeforeDelete);
  Source->SetProcDescrip("Check");
  TDbProcParamItem* P = Source->ProcParams()->Add();
  P->SetDescrip("a");
  P->SetValue("1");
  P->SetInOutType(pmResult);
  int Calls = 0;
  Source->OnExecuteProc.Bind([&Calls](TDbProcItem*, std::string, bool&) { ++Calls; }, "Handler");

  TDbProcItem* Dest = NewItem();
  // Dest starts with two parameters; after Assign it holds only a copy of Source's single one.
  Dest->ProcParams()->Add();
  Dest->ProcParams()->Add();
  Dest->Assign(Source);
  EXPECT_EQ(Dest->ProcDescrip(), "Check");
  EXPECT_TRUE(Dest->BeATrigger());
  EXPECT_EQ(Dest->TriggerTime(), trgBeforeDelete);
  EXPECT_EQ(Dest->GetDisplayName(), "DB Procedure : NewProcedure( )") << "Assign keeps the old display name";
  ASSERT_EQ(Dest->ProcParams()->Count(), 1);
  TDbProcParamItem* Copy = Dest->ProcParams()->Items(0);
  // The copy is a new object, not Source's parameter shared.
  EXPECT_NE(Copy, P);
  EXPECT_EQ(Copy->Descrip(), "a");
  EXPECT_EQ(Copy->Value(), "1");
  EXPECT_EQ(Copy->InOutType(), pmResult);
  // The copied parameter keeps the default display name even though its direction is Result.
  EXPECT_EQ(Copy->GetDisplayName(), "< Input > Param : NewProcParam");
  bool Abort = false;
  // Calling Dest's handler runs the lambda bound on Source, and the bound method name is copied
  // along with it.
  Dest->OnExecuteProc(Dest, "u", Abort);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Dest->OnExecuteProc.MethodName(), "Handler");
}

TEST_F(DbMethods, AssignFromAnotherClassIsRefused) {
  TDbProcItem* Item = NewItem();
  TDbProcParamItem* Param = Item->ProcParams()->Add();
  try {
    // A parameter item is not a TDbProcItem, so Assign throws EConvertError naming both classes.
    Item->Assign(Param);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TDbProcParamItem to a TDbProcItem");
  }
  EXPECT_THROW(Param->Assign(Item), EConvertError);
}

TEST_F(DbMethods, PublishedPropertiesInDeclarationOrderWithDefaults) {
  auto Names = [](const TClassInfo& Info) {
    std::string R;
    for (const TPropInfo& P : Info.Props) R += P.Name + ";";
    return R;
  };
  // Properties are listed in declaration order, which is also the order they are written to a
  // stored form.
  EXPECT_EQ(Names(TDbProcItem::StaticClass()), "TriggerTime;BeATrigger;ProcDescrip;ProcParams;OnExecuteProc;");
  EXPECT_EQ(Names(TDbProcParamItem::StaticClass()), "Descrip;Value;InOutType;");
  const TPropInfo* Time = TDbProcItem::StaticClass().FindProperty("TriggerTime");
  EXPECT_EQ(Time->DefaultOrd, 0);
  EXPECT_EQ(Time->Enum->NameOf(trgAfterPost), "trgAfterPost");
  // ValueOf maps an enum name back to its ordinal, here 1 for pmResult.
  EXPECT_EQ(TDbProcParamItem::StaticClass().FindProperty("InOutType")->Enum->ValueOf("pmResult"), 1);

  // Written through the table, as a stored form does: the writer rebuilds the display name.
  TDbProcItem* Item = NewItem();
  // Ordinal 1 turns BeATrigger on. Setting values through the property table, as a form reader
  // does, still rebuilds the display name.
  TDbProcItem::StaticClass().FindProperty("BeATrigger")->SetOrd(*Item, 1);
  Time->SetOrd(*Item, trgAfterPost);
  EXPECT_EQ(Item->GetDisplayName(), "DB Trigger - [ AfterPost    ] : NewTrigger( )");
  EXPECT_EQ(TDbProcItem::StaticClass().FindProperty("ProcParams")->GetObj(*Item), Item->ProcParams());
  // A collection filled by a reader creates the item class through its description.
  EXPECT_EQ(&Methods.ItemClass(), &TDbProcItem::StaticClass());
  EXPECT_EQ(&Item->ProcParams()->ItemClass(), &TDbProcParamItem::StaticClass());
}
