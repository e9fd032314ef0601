// Closing a form asks first about the work its components hold (IFormCloseQuery) and then
// OnCloseQuery, whether the form was shown on its own or by ShowModal; a refusal keeps it open.
#include <gtest/gtest.h>

#include <QTimer>
#include <string>

#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

// A component holding work that the person is asked about.
class TWorkHolder : public TComponent, public IFormCloseQuery {
 public:
  explicit TWorkHolder(TComponent* AOwner) : TComponent(AOwner) {}
  bool FormCloseQuery() override {
    ++Asked;
    return Keep;
  }
  bool Keep = false;
  int Asked = 0;
};

TEST(FormClose, ARefusedQueryKeepsTheFormOpenModalOrNot) {
  for (const bool Modal : {false, true}) {
    SCOPED_TRACE(Modal ? "shown by ShowModal" : "shown");
    TShownForm F;
    auto* Work = new TWorkHolder(F.Form);
    std::string Said;
    F.Form->OnCloseQuery = [&](TObject*, bool& CanClose) { Said += "query;"; CanClose = Said.size() >= 12; };
    const auto CloseTwice = [&] {
      F.Form->Close();  // the component refuses
      EXPECT_TRUE(F.Form->Visible());
      Work->Keep = true;
      F.Form->Close();  // OnCloseQuery refuses
      EXPECT_TRUE(F.Form->Visible());
      F.Form->Close();  // both agree
    };
    if (Modal) {
      QTimer::singleShot(0, CloseTwice);
      EXPECT_EQ(F.Form->ShowModal(), mrCancel);
    } else {
      F.Show();
      CloseTwice();
    }
    EXPECT_FALSE(F.Form->Visible());
    EXPECT_EQ(Work->Asked, 3);
    EXPECT_EQ(Said, "query;query;");
  }
}

}  // namespace
