// A form read from its definition, with Traditional Chinese captions, drawn into
// /tmp/toolkit_form.png for a person to look at; the test checks that text was drawn where the
// captions are and that the definition reached the controls.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/StdCtrls.h"
#include "tests/toolkit/ToolkitFixture.h"

using namespace qf;

namespace {

const char* const Definition = R"(object FilterForm: TForm
  Left = 107
  Top = 106
  Width = 520
  Height = 260
  Caption = '資料過濾'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  object GroupBox1: TGroupBox
    Left = 0
    Top = 80
    Width = 512
    Height = 113
    Align = alBottom
    Caption = '資料過濾'
    TabOrder = 1
    object Label6: TLabel
      Left = 200
      Top = 20
      Width = 304
      Height = 13
      Caption = '說明+,+欄位名稱+,+起始碼+,+結束碼+,+比對碼+,+欄位值+,'
      Font.Color = 255
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      ParentFont = False
    end
    object Edit1: TEdit
      Left = 200
      Top = 40
      Width = 217
      Height = 21
      TabOrder = 0
      Text = '過濾客戶開始條件,CustNo,1,2,>=,13,'
    end
    object Button3: TButton
      Left = 200
      Top = 70
      Width = 89
      Height = 25
      Caption = '開始過濾'
      TabOrder = 1
    end
    object RadioGroup1: TRadioGroup
      Left = 12
      Top = 20
      Width = 170
      Height = 80
      Caption = '資料排序'
      ItemIndex = 0
      Items = (
        'Key Value : 小 ---> 大'
        'Key Value : 大 ---> 小')
      TabOrder = 2
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 193
    Width = 512
    Height = 40
    Align = alBottom
    BevelInner = bvLowered
    Caption = '查詢目前資料-->'
    Color = 16366188
    TabOrder = 2
    object BitBtn1: TBitBtn
      Left = 4
      Top = 7
      Width = 60
      Height = 26
      Caption = '取消過濾'
      TabOrder = 0
    end
  end
end
)";

// Pixels in R that differ clearly from the colour at R's top-left corner.
int InkIn(const QImage& Image, const QRect& R) {
  QColor Back = Image.pixelColor(R.topLeft());
  int Ink = 0;
  for (int Y = R.top(); Y <= R.bottom(); ++Y)
    for (int X = R.left(); X <= R.right(); ++X) {
      QColor C = Image.pixelColor(X, Y);
      if (std::abs(C.red() - Back.red()) + std::abs(C.green() - Back.green()) + std::abs(C.blue() - Back.blue()) > 150)
        ++Ink;
    }
  return Ink;
}

TEST(Screenshot, AFormWithTraditionalChineseCaptionsIsDrawn) {
  TForm Form(nullptr);
  Form.InitFromDefinition(Definition, "filter_form.txt");
  auto* Group = dynamic_cast<TGroupBox*>(Form.FindComponent("GroupBox1"));
  auto* Panel = dynamic_cast<TPanel*>(Form.FindComponent("Panel1"));
  auto* Radio = dynamic_cast<TRadioGroup*>(Form.FindComponent("RadioGroup1"));
  ASSERT_TRUE(Group && Panel && Radio);
  EXPECT_EQ(Form.ClientWidth(), 512);
  EXPECT_EQ(Panel->BoundsRect(), Bounds(0, 193, 512, 40));
  EXPECT_EQ(Group->BoundsRect(), Bounds(0, 80, 512, 113));
  EXPECT_EQ(Radio->ItemIndex(), 0);
  EXPECT_EQ(Radio->Items()->Count(), 2);
  EXPECT_EQ(Panel->Color(), 16366188u);

  ASSERT_TRUE(Form.SaveScreenshot("/tmp/toolkit_form.png"));
  QImage Image("/tmp/toolkit_form.png");
  ASSERT_EQ(Image.size(), QSize(512, 233));
  // The group box caption, beside the frame's left end.
  EXPECT_GT(InkIn(Image, QRect(10, 80, 60, 12)), 20);
  // The panel's caption in its centre, and its colour (B=249 G=186 R=108) around it.
  EXPECT_GT(InkIn(Image, QRect(200, 203, 110, 20)), 20);
  EXPECT_EQ(Image.pixelColor(480, 213), QColor(108, 186, 249));
}

}  // namespace
