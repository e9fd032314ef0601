// A small form loaded from its definition file into real controls: properties, nesting, a handler
// bound by name, a trip through the writer, and a screenshot (/tmp/example_form.png) to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/FormWriter.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/StdCtrls.h"

using namespace qf;

namespace {

// Reads the whole file as raw bytes into a string; if the file cannot be opened, nothing is copied
// and the result is empty, which the ASSERT_FALSE in the test then catches.
std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// Looks a component up by name and casts it to T; a missing name or a component of another class
// records a non-fatal failure naming it and returns nullptr, so callers must still check the
// pointer before use.
template <class T>
T* Find(TComponent* Root, const char* Name) {
  auto* C = dynamic_cast<T*>(Root->FindComponent(Name));
  EXPECT_NE(C, nullptr) << Name;
  return C;
}

TEST(StreamingExampleForm, LoadsNestedControlsWithTraditionalChineseCaptions) {
  const std::string Text = ReadFile(std::filesystem::path(QF_TOOLKIT_TEST_DATA) / "example_form.txt");
  ASSERT_FALSE(Text.empty());

  auto Form = std::make_unique<TForm>(nullptr);
  int Clicks = 0;
  // Published before the definition is read, so the handler the file names for Button1 can be
  // found; the single call further down, which raises Clicks to 1, proves the binding reached this
  // lambda.
  Form->PublishMethod("Button1Click", std::function<void(TObject*)>([&](TObject*) { ++Clicks; }));
  Form->InitFromDefinition(Text, "example_form.txt");

  EXPECT_EQ(Form->Name(), "ExampleForm");
  EXPECT_EQ(Form->Caption(), "客戶資料維護");
  auto* Panel1 = Find<TPanel>(Form.get(), "Panel1");
  auto* Edit1 = Find<TEdit>(Form.get(), "Edit1");
  auto* Button1 = Find<TButton>(Form.get(), "Button1");
  auto* GroupBox1 = Find<TGroupBox>(Form.get(), "GroupBox1");
  auto* Label1 = Find<TLabel>(Form.get(), "Label1");
  auto* Edit2 = Find<TEdit>(Form.get(), "Edit2");
  auto* RadioGroup1 = Find<TRadioGroup>(Form.get(), "RadioGroup1");
  ASSERT_TRUE(Panel1 && Edit1 && Button1 && GroupBox1 && Label1 && Edit2 && RadioGroup1);

  EXPECT_EQ(Panel1->Parent(), Form.get());
  EXPECT_EQ(Panel1->Align(), alTop);
  EXPECT_EQ(Panel1->Caption(), "記錄筆數 : 0");
  EXPECT_EQ(Edit1->Parent(), Form.get());
  EXPECT_EQ(Edit1->Text(), "台北市信義區");
  EXPECT_EQ(GroupBox1->Parent(), Form.get());
  EXPECT_EQ(GroupBox1->Caption(), "資料過濾");
  // Each pointer is cast to TControl so that all three have one type and fit in the same
  // initializer list.
  for (TControl* Inner : {static_cast<TControl*>(Label1), static_cast<TControl*>(Edit2),
                          static_cast<TControl*>(RadioGroup1)})
    EXPECT_EQ(Inner->Parent(), GroupBox1) << Inner->Name();
  EXPECT_EQ(Edit2->Text(), "過濾客戶開始條件,CustNo,1,2,>=,13,");
  EXPECT_EQ(RadioGroup1->Items()->ToVector(),
            (std::vector<std::string>{"Key Value : 小 ---> 大", "Key Value : 大 ---> 小"}));
  EXPECT_EQ(RadioGroup1->ItemIndex(), 1);
  EXPECT_EQ(RadioGroup1->Columns(), 2);
  ASSERT_TRUE(Button1->OnClick.Assigned());
  Button1->OnClick(Button1);
  EXPECT_EQ(Clicks, 1);

  // The controls' own tables through the writer: written, read into a fresh form, written again.
  const std::string Written = WriteRootComponent(Form.get());
  auto Again = std::make_unique<TForm>(nullptr);
  // The written text still names Button1Click, so the fresh form publishes that name too, with a
  // body that does nothing.
  Again->PublishMethod("Button1Click", std::function<void(TObject*)>([](TObject*) {}));
  ReadRootComponent(Again.get(), Written, "written.txt");
  // Compares the second writing with the first, not with the original definition, so only losses
  // between writing and reading back show up, whatever the formatting of example_form.txt.
  EXPECT_EQ(WriteRootComponent(Again.get()), Written);

  // The form is shown and pending events run so that the controls appear on screen before the
  // picture is taken.
  Form->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(Form->SaveScreenshot("/tmp/example_form.png"));
}

}  // namespace
