// The demo's main form as its stored definition makes it, compared value by value with the form
// the program is meant to show: the components in their order and places, captions, texts,
// colours, fonts, tab orders, the grid's thirteen columns and the data set's stored settings.
// Values are read back from the live components through their published properties, so a
// changed caption, a moved control or a lost colour fails here whichever way it came about.
#include <sstream>

#include "platform/toolkit/Collection.h"
#include "tests/demo/DemoFixture.h"

using namespace qf;

namespace {

// The text of a published property as a stored form writes it: numbers in decimal (colours with
// a name of their own by that name), Booleans as
// True/False, enumerations by name, components by name, string lists joined with '|', events by
// method name. Path is dotted through sub-objects (Font.Height) and collection items
// (Columns[4].PickList); "(Class)" and "(Parent)" give the class name and the parent's name.
std::string PropText(TPersistent& Object, const std::string& Path) {
  // Head is the path up to its first dot and Rest the remainder, which is empty without a dot; for
  // "DBMethods[0].ProcParams[0].Descrip", Head is "DBMethods[0]" and Rest is
  // "ProcParams[0].Descrip", which the Persistent and Collection cases below pass on when they
  // recurse.
  const size_t Dot = Path.find('.');
  std::string Head = Path.substr(0, Dot);
  const std::string Rest = Dot == std::string::npos ? std::string() : Path.substr(Dot + 1);
  // The two pseudo-names are tested before any property lookup, so they never reach FindProperty,
  // and any Rest after them is ignored.
  if (Head == "(Class)") return Object.ClassName();
  if (Head == "(Parent)") {
    // Only a TControl has a parent here, so non-visual components such as TbMain or dsMain, like a
    // control without a parent, give an empty string.
    auto* C = dynamic_cast<TControl*>(&Object);
    return C != nullptr && C->Parent() != nullptr ? C->Parent()->Name() : "";
  }
  // Index stays -1 when Head has no bracket; stoi reads the digits after '[' and stops at ']', so
  // "Columns[4]" gives Index 4 and Head "Columns".
  int Index = -1;
  if (const size_t Bracket = Head.find('['); Bracket != std::string::npos) {
    Index = std::stoi(Head.substr(Bracket + 1));
    Head = Head.substr(0, Bracket);
  }
  // The lookup goes through the class's published property table, so only published properties can
  // be checked; an unknown name comes back as a marker text, and the caller's EXPECT_EQ then shows
  // it against the expected value instead of failing elsewhere.
  const TPropInfo* P = Object.ClassType().FindProperty(Head);
  // The marker names both the property and the class, so a misspelt path or a property on the
  // wrong component reads plainly in the failure message.
  if (P == nullptr) return "<no property " + Head + " in " + Object.ClassName() + ">";
  switch (P->Kind) {
    // Integers cover sizes, positions, tab orders and colours alike.
    case TPropKind::Integer: {
      const int64_t V = P->GetOrd(Object);
      std::string Ident;
      // A name is used only when the property has a converter and the converter accepts the value;
      // 8421504 becomes "clGray", while 15305571 has no name and falls through to decimal.
      if (P->IntToIdent && P->IntToIdent(V, Ident)) return Ident;
      return std::to_string(V);
    }
    case TPropKind::Boolean:
      // Any non-zero ordinal reads as True, not only 1.
      return P->GetOrd(Object) != 0 ? "True" : "False";
    case TPropKind::Enum:
      // The ordinal is narrowed to int and named by the property's enumeration, giving texts such
      // as "alClient" or "bvNone".
      return P->Enum->NameOf(static_cast<int>(P->GetOrd(Object)));
    case TPropKind::String:
    case TPropKind::Event:
      // Strings and events share the string getter; for an event it yields the handler's method
      // name, such as "FormCreate".
      return P->GetStr(Object);
    case TPropKind::Component: {
      // A component reference is written by the referenced component's name, and a reference that
      // is not set gives an empty string.
      auto* C = dynamic_cast<TComponent*>(P->GetObj(Object));
      return C != nullptr ? C->Name() : "";
    }
    case TPropKind::Strings: {
      // A list that is missing or empty gives an empty string; two items "A" and "B" give "A|B",
      // the form in which RadioGroup1.Items and the PickList values are written in the tables.
      auto* S = dynamic_cast<TStrings*>(P->GetObj(Object));
      std::string Joined;
      for (int I = 0; S != nullptr && I < S->Count(); ++I) Joined += (I > 0 ? "|" : "") + S->Strings(I);
      return Joined;
    }
    case TPropKind::Persistent:
      // A sub-object is read by recursing with the rest of the path, so "Font.Height" reads Height
      // from the Font object.
      return PropText(*P->GetObj(Object), Rest);
    case TPropKind::Collection: {
      auto* Items = dynamic_cast<TCollection*>(P->GetObj(Object));
      // Without an index the collection gives its item count, which is how "Columns" yields "13"
      // and "DBMethods" yields "1".
      if (Index < 0) return std::to_string(Items->Count());
      // An index at or past the end gives a marker text instead of reading outside the collection.
      if (Index >= Items->Count()) return "<no item " + std::to_string(Index) + ">";
      // An indexed item is read by recursing with Rest, so "Columns[4].PickList" reads PickList
      // from the fifth column.
      return PropText(*Items->Items(Index), Rest);
    }
    default:
      // Any kind not handled above gives a marker naming the property, so a check on it fails
      // visibly instead of passing by accident.
      return "<unsupported " + Head + ">";
  }
}

// One expected value: a component named by its Name, a path in PropText's syntax, and the exact
// text PropText must return.
struct TStoredValue {
  // An empty name stands for the form itself rather than for a component it owns.
  const char* Component;
  // Dotted and indexed paths and the "(Class)" and "(Parent)" pseudo-names are all accepted here.
  const char* Property;
  // Compared as text, so colours, Booleans and enumerations are written exactly as PropText
  // renders them.
  const char* Expected;
};

// Positions are relative to the parent; colours are the stored decimal values or the toolkit's
// names (clGray is 8421504, clBlack 0, clRed 255).
const TStoredValue FormValues[] = {
    {"", "Caption", "Memory Table Demo App"},
    {"", "Left", "107"},
    {"", "Top", "106"},
    {"", "Width", "807"},
    {"", "Height", "545"},
    {"", "Color", "clBtnFace"},
    {"", "Font.Name", "MS Sans Serif"},
    {"", "Font.Height", "-11"},
    {"", "OnCreate", "FormCreate"},

    {"QorFileDBGrid1", "(Class)", "TQorFileDBGrid"},
    {"QorFileDBGrid1", "(Parent)", "Form1"},
    {"QorFileDBGrid1", "Left", "0"},
    {"QorFileDBGrid1", "Top", "0"},
    {"QorFileDBGrid1", "Width", "799"},
    {"QorFileDBGrid1", "Height", "331"},
    {"QorFileDBGrid1", "Align", "alClient"},
    {"QorFileDBGrid1", "Color", "clGray"},
    {"QorFileDBGrid1", "TabOrder", "0"},
    {"QorFileDBGrid1", "DataSource", "dsMain"},
    {"QorFileDBGrid1", "Columns", "13"},
    {"QorFileDBGrid1", "IsReadOnly", "False"},
    {"QorFileDBGrid1", "RecordFocusColor", "15305571"},
    {"QorFileDBGrid1", "KeyFieldColor", "4227327"},

    {"GroupBox1", "(Class)", "TGroupBox"},
    {"GroupBox1", "(Parent)", "Form1"},
    {"GroupBox1", "Left", "0"},
    {"GroupBox1", "Top", "331"},
    {"GroupBox1", "Width", "799"},
    {"GroupBox1", "Height", "131"},
    {"GroupBox1", "Align", "alBottom"},
    {"GroupBox1", "Caption", "資料過濾"},
    {"GroupBox1", "TabOrder", "1"},

    {"Label3", "(Parent)", "GroupBox1"},
    {"Label3", "Left", "400"},
    {"Label3", "Top", "54"},
    {"Label3", "Width", "49"},
    {"Label3", "Height", "16"},
    {"Label3", "AutoSize", "False"},
    {"Label3", "Caption", "條件1."},
    {"Label3", "Font.Name", "MS Sans Serif"},
    {"Label3", "Font.Height", "-13"},
    {"Label4", "(Parent)", "GroupBox1"},
    {"Label4", "Left", "400"},
    {"Label4", "Top", "80"},
    {"Label4", "Width", "49"},
    {"Label4", "Height", "16"},
    {"Label4", "AutoSize", "False"},
    {"Label4", "Caption", "條件2."},
    {"Label4", "Font.Height", "-13"},
    {"Label7", "(Parent)", "GroupBox1"},
    {"Label7", "Left", "128"},
    {"Label7", "Top", "58"},
    {"Label7", "Width", "157"},
    {"Label7", "Height", "16"},
    {"Label7", "AutoSize", "False"},
    {"Label7", "Caption", "過濾後的第幾筆資料 : "},
    {"Label7", "Font.Height", "-13"},
    // Label5 sizes itself to its caption; its stored size is 202 x 13.
    {"Label5", "(Parent)", "GroupBox1"},
    {"Label5", "Left", "400"},
    {"Label5", "Top", "17"},
    {"Label5", "AutoSize", "True"},
    {"Label5", "Caption", "資料過濾指令格式(None SQL Command)"},
    {"Label5", "Font.Height", "-11"},
    {"Label6", "(Parent)", "GroupBox1"},
    {"Label6", "Left", "400"},
    {"Label6", "Top", "33"},
    {"Label6", "Width", "304"},
    {"Label6", "Height", "13"},
    {"Label6", "AutoSize", "False"},
    {"Label6", "Caption", "說明+,+欄位名稱+,+起始碼+,+結束碼+,+比對碼+,+欄位值+,"},
    {"Label6", "Font.Color", "clRed"},
    {"Label6", "Font.Height", "-11"},
    {"Label6", "Font.Name", "MS Sans Serif"},
    {"Edit1", "(Parent)", "GroupBox1"},
    {"Edit1", "Left", "448"},
    {"Edit1", "Top", "51"},
    {"Edit1", "Width", "217"},
    {"Edit1", "Height", "21"},
    {"Edit1", "Text", "過濾客戶開始條件,CustNo,1,2,>=,13,"},
    {"Edit1", "TabOrder", "0"},
    {"Edit2", "(Parent)", "GroupBox1"},
    {"Edit2", "Left", "448"},
    {"Edit2", "Top", "77"},
    {"Edit2", "Width", "217"},
    {"Edit2", "Height", "21"},
    {"Edit2", "Text", "過濾客戶結束條件,CustNo,1,2,<=,45,"},
    {"Edit2", "TabOrder", "1"},
    {"Button3", "(Parent)", "GroupBox1"},
    {"Button3", "Left", "448"},
    {"Button3", "Top", "102"},
    {"Button3", "Width", "89"},
    {"Button3", "Height", "25"},
    {"Button3", "Caption", "開始過濾"},
    {"Button3", "TabOrder", "2"},
    {"Button3", "OnClick", "Button3Click"},
    {"Button4", "(Parent)", "GroupBox1"},
    {"Button4", "Left", "592"},
    {"Button4", "Top", "102"},
    {"Button4", "Width", "75"},
    {"Button4", "Height", "25"},
    {"Button4", "Caption", "取消過濾"},
    {"Button4", "TabOrder", "3"},
    {"Button4", "OnClick", "Button4Click"},
    {"Button1", "(Parent)", "GroupBox1"},
    {"Button1", "Left", "12"},
    {"Button1", "Top", "20"},
    {"Button1", "Width", "61"},
    {"Button1", "Height", "25"},
    {"Button1", "Caption", "Add Datas"},
    {"Button1", "TabOrder", "4"},
    {"Button1", "OnClick", "Button1Click"},
    {"Button2", "(Parent)", "GroupBox1"},
    {"Button2", "Left", "120"},
    {"Button2", "Top", "20"},
    {"Button2", "Width", "75"},
    {"Button2", "Height", "25"},
    {"Button2", "Caption", "Empty Table"},
    {"Button2", "TabOrder", "5"},
    {"Button2", "OnClick", "Button2Click"},
    {"Edit3", "(Parent)", "GroupBox1"},
    {"Edit3", "Left", "284"},
    {"Edit3", "Top", "56"},
    {"Edit3", "Width", "45"},
    {"Edit3", "Height", "21"},
    {"Edit3", "Text", "-1"},
    {"Edit3", "TabOrder", "6"},
    {"Button5", "(Parent)", "GroupBox1"},
    {"Button5", "Left", "13"},
    {"Button5", "Top", "55"},
    {"Button5", "Width", "105"},
    {"Button5", "Height", "25"},
    {"Button5", "Caption", "查詢目前資料-->"},
    {"Button5", "TabOrder", "7"},
    {"Button5", "OnClick", "Button5Click"},
    {"RadioGroup1", "(Parent)", "GroupBox1"},
    {"RadioGroup1", "Left", "12"},
    {"RadioGroup1", "Top", "88"},
    {"RadioGroup1", "Width", "317"},
    {"RadioGroup1", "Height", "37"},
    {"RadioGroup1", "Caption", "資料排序"},
    {"RadioGroup1", "Columns", "2"},
    {"RadioGroup1", "Items", "Key Value : 小 ---> 大|Key Value : 大 ---> 小"},
    {"RadioGroup1", "ItemIndex", "0"},
    {"RadioGroup1", "TabOrder", "8"},
    {"RadioGroup1", "OnClick", "RadioGroup1Click"},

    {"Panel1", "(Class)", "TPanel"},
    {"Panel1", "(Parent)", "Form1"},
    {"Panel1", "Left", "0"},
    {"Panel1", "Top", "462"},
    {"Panel1", "Width", "799"},
    {"Panel1", "Height", "56"},
    {"Panel1", "Align", "alBottom"},
    {"Panel1", "BevelOuter", "bvNone"},
    {"Panel1", "TabOrder", "2"},
    // The three labels of the panel size themselves to their captions.
    {"Lb_30073719", "(Parent)", "Panel1"},
    {"Lb_30073719", "Left", "5"},
    {"Lb_30073719", "Top", "5"},
    {"Lb_30073719", "Caption", "CustNo"},
    {"Label1", "(Parent)", "Panel1"},
    {"Label1", "Left", "232"},
    {"Label1", "Top", "3"},
    {"Label1", "Caption", "Record Count : "},
    {"Label1", "Font.Color", "clRed"},
    {"Label1", "Font.Height", "-13"},
    {"Label2", "(Parent)", "Panel1"},
    {"Label2", "Left", "332"},
    {"Label2", "Top", "3"},
    {"Label2", "Font.Color", "clRed"},
    {"Label2", "Font.Height", "-13"},

    {"QorFileDBNavigator1", "(Class)", "TQorFileDBNavigator"},
    {"QorFileDBNavigator1", "(Parent)", "Panel1"},
    {"QorFileDBNavigator1", "Left", "0"},
    {"QorFileDBNavigator1", "Top", "25"},
    {"QorFileDBNavigator1", "Width", "799"},
    {"QorFileDBNavigator1", "Height", "31"},
    {"QorFileDBNavigator1", "Align", "alBottom"},
    {"QorFileDBNavigator1", "BevelInner", "bvLowered"},
    {"QorFileDBNavigator1", "Caption", " "},
    {"QorFileDBNavigator1", "Color", "16366188"},
    {"QorFileDBNavigator1", "TabOrder", "0"},
    {"QorFileDBNavigator1", "ConfirmDelete", "True"},
    {"QorFileDBNavigator1", "DataSource", "dsMain"},
    {"QorFileDBNavigator1", "BtnFirstCaption", "First"},
    {"QorFileDBNavigator1", "BtnPriorCaption", "Prior"},
    {"QorFileDBNavigator1", "BtnNextCaption", "Next"},
    {"QorFileDBNavigator1", "BtnLastCaption", "Last"},
    {"QorFileDBNavigator1", "BtnAddCaption", "Insert"},
    {"QorFileDBNavigator1", "BtnEditCaption", "Edit"},
    {"QorFileDBNavigator1", "BtnDeleteCaption", "Delete"},
    {"QorFileDBNavigator1", "BtnQueryCaption", "Query"},
    {"QorFileDBNavigator1", "BtnSaveCaption", "Post"},
    {"QorFileDBNavigator1", "BtnCancelCaption", "Cancel"},

    {"QorFileDBEdit1", "(Class)", "TQorFileDBEdit"},
    {"QorFileDBEdit1", "(Parent)", "Panel1"},
    {"QorFileDBEdit1", "Left", "48"},
    {"QorFileDBEdit1", "Top", "1"},
    {"QorFileDBEdit1", "Width", "121"},
    {"QorFileDBEdit1", "Height", "21"},
    {"QorFileDBEdit1", "Color", "7779576"},
    {"QorFileDBEdit1", "MaxLength", "8"},
    {"QorFileDBEdit1", "TabOrder", "1"},
    {"QorFileDBEdit1", "DataSource", "dsMain"},
    {"QorFileDBEdit1", "DataField", "CustNo"},

    {"TbMain", "(Class)", "TQorFileDataSet"},
    {"TbMain", "AccessUser", "Designer"},
    {"TbMain", "SchemaFileName", "customer.SFD"},
    {"TbMain", "DataReadOnly", "False"},
    {"TbMain", "OrderByDesc", "False"},
    {"TbMain", "AccessFile", ""},
    {"TbMain", "FilterCommand", ""},
    {"TbMain", "DBMethods", "1"},
    {"TbMain", "DBMethods[0].TriggerTime", "trgAfterPost"},
    {"TbMain", "DBMethods[0].BeATrigger", "True"},
    {"TbMain", "DBMethods[0].ProcDescrip", "取得新增後資料筆數"},
    {"TbMain", "DBMethods[0].ProcParams", "1"},
    {"TbMain", "DBMethods[0].ProcParams[0].Descrip", "參數1"},
    {"TbMain", "DBMethods[0].ProcParams[0].Value", ""},
    {"TbMain", "DBMethods[0].ProcParams[0].InOutType", "pmInput"},
    {"TbMain", "DBMethods[0].OnExecuteProc", "TbMainDBMethods0ExecuteProc"},
    {"dsMain", "(Class)", "TQorFileDataSource"},
    {"dsMain", "DataSet", "TbMain"},
    {"Table1", "(Class)", "TTable"},
    {"Table1", "DatabaseName", "DBDEMOS"},
    {"Table1", "TableName", "customer.db"},
    {"Table1", "Active", "False"},
};

// The grid's columns: Title, DataField, ColumnWidth, ColumnColor, UseColumnColor, TitleAlign,
// TitleColor, EditStyle, PickList, CellBtnPressed. Every column is left aligned.
struct TStoredColumn {
  // The title is compared with the column's Title property as it stands.
  const char* Title;
  const char* DataField;
  // Width, colours and Booleans are texts, because each is compared with PropText's output.
  const char* Width;
  // Either a toolkit colour name or a decimal value, depending on whether the value has a name of
  // its own.
  const char* Color;
  const char* UseColor;
  const char* TitleAlign;
  const char* TitleColor;
  const char* EditStyle;
  // Items are joined with '|'; an empty string means the column has no pick list.
  const char* PickList;
  // The handler's method name, or empty when the column has no handler for its cell button.
  const char* CellBtnPressed;
};

const TStoredColumn Columns[] = {
    {"客戶編號", "CustNo", "80", "11002362", "True", "TA_Center", "7071712", "CES_Ellipsis", "",
     "QorFileDBGrid1Columns0CellBtnPressed"},
    {"公司名稱", "Company", "220", "clBlack", "False", "TA_Center", "15856037", "CES_None", "", ""},
    {"公司地址", "Addr1", "217", "clBlack", "False", "TA_Center", "16243148", "CES_None", "", ""},
    {"聯絡地址", "Addr2", "217", "clBlack", "False", "TA_Center", "16243148", "CES_None", "", ""},
    {"City", "City", "112", "clBlack", "False", "TA_Left", "16243148", "CES_PickList", "Kaohsiung|Taipei",
     ""},
    {"State", "State", "147", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"Zip", "Zip", "77", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"Country", "Country", "147", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"Phone", "Phone", "112", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"FAX", "FAX", "112", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"TaxRate", "TaxRate", "64", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"Contact", "Contact", "147", "clBlack", "False", "TA_Left", "16243148", "CES_None", "", ""},
    {"LastInvoiceDate", "LastInvoiceDate", "86", "clBlack", "False", "TA_Left", "16243148", "CES_None", "",
     ""},
};

}  // namespace

using DemoStoredFormTest = DemoFixture;

// Each stored value is read from the live form: an empty component name selects the form, and any
// other name is found among the components the form owns.
TEST_F(DemoStoredFormTest, EveryStoredValueIsAsTheFormIsMeantToShowIt) {
  Start();
  for (const TStoredValue& V : FormValues) {
    TPersistent* Object =
        *V.Component == '\0' ? static_cast<TPersistent*>(Form.get()) : Form->FindComponent(V.Component);
    // ASSERT ends the test at the first missing component, so PropText is never handed a null
    // object.
    ASSERT_NE(Object, nullptr) << "no component " << V.Component;
    // EXPECT keeps going after a mismatch, so one run reports every wrong value, each labelled
    // with its component and path.
    EXPECT_EQ(PropText(*Object, V.Property), V.Expected) << V.Component << "." << V.Property;
  }
}

TEST_F(DemoStoredFormTest, TheGridHasItsThirteenStoredColumns) {
  Start();
  // The count is asserted first, so the loop below reads only items that exist and does not report
  // a "<no item>" marker for every property.
  ASSERT_EQ(PropText(*Form->QorFileDBGrid1, "Columns"), "13");
  // The loop bound 13 matches both the asserted count and the number of entries in Columns.
  for (int I = 0; I < 13; ++I) {
    const TStoredColumn& C = Columns[I];
    const std::string Column = "Columns[" + std::to_string(I) + "].";
    // Each column's checks pair a property path under "Columns[I]." with its expected text.
    const std::pair<const char*, const char*> Expected[] = {
        {"Title", C.Title},
        {"DataField", C.DataField},
        {"ColumnWidth", C.Width},
        {"ColumnAlign", "CA_Left"},
        {"ColumnColor", C.Color},
        {"UseColumnColor", C.UseColor},
        {"TitleAlign", C.TitleAlign},
        {"TitleColor", C.TitleColor},
        {"EditStyle", C.EditStyle},
        {"PickList", C.PickList},
        {"CellBtnPressed", C.CellBtnPressed},
    };
    // Each property is checked on its own, so a single wrong field names its column and property
    // in the message.
    for (const auto& [Property, Value] : Expected)
      EXPECT_EQ(PropText(*Form->QorFileDBGrid1, Column + Property), Value) << Column << Property;
  }
}

TEST_F(DemoStoredFormTest, ComponentsStandInTheirStoredOrder) {
  Start();
  std::ostringstream Order;
  // The names are joined in the form's own component order; LbSearch, EdSearch and LbSearchStatus
  // appear in this list although FormValues checks none of their properties.
  for (int I = 0; I < Form->ComponentCount(); ++I) Order << (I > 0 ? " " : "") << Form->Components(I)->Name();
  // The whole list is compared as one string, so a component that is added, missing or out of
  // place fails the test.
  EXPECT_EQ(Order.str(),
            "QorFileDBGrid1 GroupBox1 Label3 Label4 Label7 Label5 Label6 Edit1 Edit2 Button3 Button4 Button1 "
            "Button2 Edit3 Button5 RadioGroup1 Panel1 Lb_30073719 Label1 Label2 QorFileDBNavigator1 "
            "QorFileDBEdit1 LbSearch EdSearch LbSearchStatus TbMain dsMain Table1");
}
