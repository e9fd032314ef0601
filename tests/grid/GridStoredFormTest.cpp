// A grid in a stored form definition: its columns, references and events read in, placed and
// bound as stored, and written back to the same text; and the published properties of the grid's
// classes in their stored order.
#include <gtest/gtest.h>

#include "controls/DataAwareClasses.h"
#include "controls/QorFileDataSource.h"
#include "grid/GridCell.h"
#include "grid/GridClasses.h"
#include "grid/GridColumns.h"
#include "grid/QorFileDBGrid.h"
#include "platform/toolkit/FormReader.h"
#include "platform/toolkit/FormWriter.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/TypInfo.h"
#include "tests/support/FakeEngine.h"

using namespace qf;

namespace {

// A form that publishes the handlers the stored grid names.
class TGridForm : public TForm {
 public:
  // The constructor publishes two handlers under the names that the stored text gives for
  // CellBtnPressed and OnGridPopUpMenuClick. Each handler appends a "kind:text;" entry to Seen, so
  // Seen keeps the order in which the events fired.
  TGridForm() : TForm(nullptr) {
    PublishMethod("Grid1Columns0CellBtnPressed",
                  std::function<void(TColumnItem*, TGridCell*)>([this](TColumnItem* Column, TGridCell*) {
                    // The column's title is logged, so "button:Customer;" shows that it was the
                    // first stored column whose event ran.
                    Seen += "button:" + Column->Title() + ";";
                  }));
    PublishMethod("Grid1GridPopUpMenuClick", std::function<void(TObject*, std::string)>(
                                                 [this](TObject*, std::string Caption) { Seen += "menu:" + Caption + ";"; }));
  }
  // Seen stays empty until a published handler runs, and its entries appear in call order.
  std::string Seen;
};

// As the writer writes it: every published property in published order; the columns' ordinal
// properties always, their texts, pick list and events only when they hold something.
const char* const StoredForm = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 700
  Height = 400
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  TextHeight = 13
  object Grid1: TQorFileDBGrid
    Left = 8
    Top = 8
    Width = 600
    Height = 300
    Color = clGray
    TabOrder = 0
    DataSource = dsMain
    Columns = <
      item
        ColumnWidth = 80
        ColumnAlign = CA_Left
        ColumnColor = 11002362
        UseColumnColor = True
        Title = 'Customer'
        TitleAlign = TA_Center
        TitleColor = 7071712
        EditStyle = CES_Ellipsis
        DataField = 'CustNo'
        CellBtnPressed = Grid1Columns0CellBtnPressed
      end
      item
        ImeName = 'Chinese'
        ColumnWidth = 220
        ColumnAlign = CA_Right
        ColumnColor = clBlack
        UseColumnColor = False
        Title = '公司'
        TitleAlign = TA_Left
        TitleColor = 16243148
        EditStyle = CES_PickList
        PickList = (
          'Kauai'
          'Hawaii')
        DataField = 'Company'
      end
      item
        ColumnWidth = 64
        ColumnAlign = CA_Center
        ColumnColor = clBlack
        UseColumnColor = False
        TitleAlign = TA_Right
        TitleColor = 16243148
        EditStyle = CES_None
      end>
    IsReadOnly = True
    RecordFocusColor = 15305571
    KeyFieldColor = 4227327
    PopUpMenu = PopupMenu1
    OnGridPopUpMenuClick = Grid1GridPopUpMenuClick
  end
  object PopupMenu1: TPopupMenu
    object Copy1: TMenuItem
      Caption = '&Copy'
    end
  end
  object TbMain: TQorFileDataSet
    Active = True
    AccessFile = ''
    AccessUser = 'Designer'
    SchemaFileName = 'customer.SFD'
    DataReadOnly = False
    FilterCommand = ()
    DBMethods = <>
    OrderByDesc = False
  end
  object dsMain: TQorFileDataSource
    DataSet = TbMain
  end
end
)";

// The constructor registers the toolkit, data-aware and grid classes before any form text is read.
class GridStoredFormTest : public ::testing::Test {
 protected:
  GridStoredFormTest() {
    RegisterToolkitClasses();
    RegisterDataAwareClasses();
    RegisterGridClasses();
    // Every fake engine made while Engines lives gets three fields and 12 records, and stands on
    // record 1. Its values read "Field#RecNo", so record 1's Company reads "Company#1", which is
    // what cell (1, 0) must show.
    Engines.OnCreate = [](TFakeEngine& E) {
      E.FieldNames = {"CustNo", "Company", "City"};
      E.RecordValue = [](int RecNo, const std::string& Field) { return Field + "#" + std::to_string(RecNo); };
      E.MovingCursor = true;
      E.RecordCount = 12;
      E.RecNo = 1;
    };
  }
  // Members are built in declaration order, so Engines exists before Form is made.
  TFakeEngineScope Engines;
  std::unique_ptr<TGridForm> Form = std::make_unique<TGridForm>();
};

// One test covers reading, the state that reading builds, the events that reading binds, and
// writing back.
TEST_F(GridStoredFormTest, AStoredGridReadsAndWritesBackToTheSameText) {
  ReadRootComponent(Form.get(), StoredForm, "GridStoredFormTest");
  auto* Grid = dynamic_cast<TQorFileDBGrid*>(Form->FindComponent("Grid1"));
  ASSERT_NE(Grid, nullptr);
  // Writing straight after reading must give the stored text exactly. Any change in property
  // order, or in which empty properties are left out, fails here.
  EXPECT_EQ(WriteRootComponent(Form.get()), StoredForm);

  // The stored columns, placed as their widths say, and no columns from the engine.
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  // The three columns come from the text alone, although the engine offers the fields CustNo,
  // Company and City.
  TColumnItem* First = Grid->Columns()->GetColumn(0);
  TColumnItem* Second = Grid->Columns()->GetColumn(1);
  TColumnItem* Third = Grid->Columns()->GetColumn(2);
  EXPECT_EQ(First->EditStyle(), CES_Ellipsis);
  EXPECT_EQ(First->TitleCell()->Color(), 7071712);
  EXPECT_EQ(Second->Title(), "公司");
  // The display name wraps the title in "[ " and " ]".
  EXPECT_EQ(Second->GetDisplayName(), "[ 公司 ]");
  EXPECT_EQ(Second->PickList()->Text(), "Kauai\nHawaii\n");
  EXPECT_EQ(Second->ImeName(), "Chinese");
  // With no Title stored, the third column shows this fixed display name.
  EXPECT_EQ(Third->GetDisplayName(), "NewGrigColumn");
  // Title cells are placed by the stored widths. The third starts 220 after the second (85 + 220 =
  // 305), and 220 is the second column's ColumnWidth.
  EXPECT_EQ(Second->TitleCell()->Left(), 85);
  EXPECT_EQ(Third->TitleCell()->Left(), 305);
  EXPECT_TRUE(Grid->IsReadOnly());
  EXPECT_EQ(Grid->RecordFocusColor(), 15305571);
  EXPECT_EQ(Grid->KeyFieldColor(), 4227327);

  // References and events are bound; the data set opened after loading and the grid shows rows.
  auto* Source = dynamic_cast<TQorFileDataSource*>(Form->FindComponent("dsMain"));
  EXPECT_EQ(Grid->DataSource(), Source);
  EXPECT_EQ(Source->BoundControlCount(), 1);
  // Twelve records fill only ten rows.
  EXPECT_EQ(Grid->GetRowCount(), 10);
  EXPECT_EQ(Grid->Columns()->GetCell(1, 0)->CellText(), "Company#1");
  EXPECT_EQ(Grid->Columns()->GetCell(2, 0)->CellText(), "") << "a column without a field shows nothing";
  auto* Menu = dynamic_cast<TPopupMenu*>(Form->FindComponent("PopupMenu1"));
  EXPECT_EQ(Grid->PopUpMenu(), Menu);
  EXPECT_EQ(Grid->InplaceEdit()->PopupMenu(), Menu);
  // The menu click comes first, so Seen must list the menu entry before the button entry.
  Menu->Items()->Items(0)->Click();
  First->CellBtnPressed(First, Grid->Columns()->GetCell(0, 0));
  EXPECT_EQ(Form->Seen, "menu:&Copy;button:Customer;");

  // A second reading of the written text gives the same text again.
  auto Copy = std::make_unique<TGridForm>();
  // A second form reads the written text, not StoredForm, so the round trip is checked twice.
  ReadRootComponent(Copy.get(), WriteRootComponent(Form.get()), "written");
  EXPECT_EQ(WriteRootComponent(Copy.get()), StoredForm);
}

// Own lists only the names in each class's own Props, joined by commas in their stored order.
TEST(GridPublishedProperties, EachClassPublishesItsOwnPropertiesInOrder) {
  const auto Own = [](const TClassInfo& Info) {
    std::string Names;
    // The first name gets no leading comma.
    for (const auto& P : Info.Props) Names += (Names.empty() ? "" : ",") + P.Name;
    return Names;
  };
  EXPECT_EQ(Own(TQorFileDBGrid::StaticClass()),
            "Align,Font,Color,TabStop,TabOrder,DataSource,Columns,IsReadOnly,RecordFocusColor,KeyFieldColor,"
            "PopUpMenu,OnGridPopUpMenuClick,SearchEdit,SearchStatus");
  EXPECT_EQ(Own(TColumnItem::StaticClass()),
            "ImeName,ColumnWidth,ColumnAlign,ColumnColor,UseColumnColor,Title,TitleAlign,TitleColor,EditStyle,"
            "PickList,DataField,CellBtnPressed,CellComboBoxSelected,CellGetValue,CellPickListInit");
  EXPECT_EQ(Own(TGridCell::StaticClass()), "IsTitleCell,IsModify,Col,Row");
}

}  // namespace
