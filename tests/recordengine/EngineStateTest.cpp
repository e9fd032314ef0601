// States, notifications, the cursor beside the pending record, keys, sizes, order, persistence.
#include "tests/recordengine/EngineFixture.h"

using namespace qf;

// Each TakeTrace call returns the notifications gathered since the previous call and clears them,
// so each expectation covers only the calls made since then: "S:" is a state change, "D;" a data
// change and "B:" the before-post notice.
TEST_F(RecordEngine, EachOperationSendsItsNotificationsInOrder) {
  auto E = NewEngine();
  EXPECT_EQ(E->GetState().ToString(), "InActive");
  // Opening reports only the Browse state, with no data change.
  EXPECT_TRUE(E->Open() == true);
  EXPECT_EQ(TakeTrace(), "S:Browse;");
  E->Insert();
  EXPECT_EQ(TakeTrace(), "S:Insert;D;") << "the new state, then a data change that clears bound controls";
  E->SetFieldValue("CustNo", "1221");
  EXPECT_EQ(TakeTrace(), "");
  EXPECT_TRUE(E->Post() == true);
  EXPECT_EQ(TakeTrace(), "B:Insert;S:Browse;D;") << "before post, then the store, then the new state and data";
  Add(*E, "1231");
  // Clears the notifications that Add produced, so that Edit's trace starts empty.
  TakeTrace();
  E->Edit();
  EXPECT_EQ(TakeTrace(), "S:Edit;");
  E->Cancel();
  EXPECT_EQ(TakeTrace(), "S:Cancel;S:Browse;D;") << "Cancel is reported, then Browse, then the stored data";
  E->Cancel();
  EXPECT_EQ(TakeTrace(), "") << "nothing to cancel";
  E->First();
  E->Next();
  E->Next();  // stays on the last record, still reported
  E->Prior();
  E->Last();
  // Five moves give five data changes, even when Next can go no further.
  EXPECT_EQ(TakeTrace(), "D;D;D;D;D;");
  E->StepPrior();
  E->StepNext();
  E->GotoRecNo(1);
  E->GotoFilteredPosition(2);
  E->GetResyncCount();
  E->ResyncStep();
  // StepPrior, StepNext, GotoRecNo and GotoFilteredPosition move the cursor without telling the
  // bound controls.
  EXPECT_EQ(TakeTrace(), "") << "quiet moves and an empty resync notify nobody";
  E->SetFiltered(true);
  E->SetFiltered(false);
  E->SetOrderByDesc(true);
  E->Delete();
  // Turning the filter on, turning it off, reversing the order and deleting each send exactly one
  // data change.
  EXPECT_EQ(TakeTrace(), "D;D;D;D;");
  E->Close();
  EXPECT_EQ(TakeTrace(), "S:InActive;");
  // A second Close is ignored, so it reports nothing.
  E->Close();
  EXPECT_EQ(TakeTrace(), "");
}

TEST_F(RecordEngine, CursorMovesWhileARecordIsPendingAndPostMakesItCurrent) {
  auto E = OpenEngine();
  EXPECT_TRUE(E->GetBof() == true);
  EXPECT_TRUE(E->GetEof() == true);
  EXPECT_TRUE(E->GetIsEmpty() == true);
  // On an empty view, Bof and Eof are both true and RecNo is -1.
  EXPECT_EQ(E->GetRecNo().ToInteger(), -1);
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), "");
  E->GotoRecNo(-1);  // a grid restoring "no record" on an empty view
  for (const char* K : {"10", "20", "30"}) Add(*E, K, std::string("Co") + K);
  // The cursor is now on "20", the second of 10, 20 and 30.
  E->GotoRecNo(2);
  E->Insert();
  E->SetFieldValue("CustNo", "25");
  E->SetFieldValue("Company", "New");
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), "Co20") << "reads the record under the cursor, as stored";
  // The cursor moves while the Insert is still pending: from 2 to 3, the last record, and Eof
  // already holds there.
  E->StepNext();
  EXPECT_EQ(E->GetRecNo().ToInteger(), 3);
  EXPECT_TRUE(E->GetEof() == true);
  E->StepNext();
  EXPECT_EQ(E->GetRecNo().ToInteger(), 3) << "StepNext stops at the last record";
  E->GotoRecNo(1);
  // Moving back from record 1 sets Bof, and the pending Insert survives every move.
  E->StepPrior();
  EXPECT_TRUE(E->GetBof() == true);
  EXPECT_EQ(E->GetState().ToString(), "Insert");
  // Post stores "25" between 20 and 30 and makes it current, so the view is 10,20,25,30 and RecNo
  // is 3.
  E->Post();
  EXPECT_EQ(E->GetRecNo().ToInteger(), 3);
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), "New");
  EXPECT_EQ(Column(*E), "10,20,25,30");
  E->GotoRecNo(99);
  EXPECT_EQ(E->GetRecNo().ToInteger(), 4) << "positions beyond the view go to its last record";
  E->Edit();
  E->SetFieldValue("Company", "Changed");
  // Cancel throws away "Changed", so the cursor reads the stored Co30 again.
  E->Cancel();
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), "Co30");
  EXPECT_EQ(E->GetRecordCount().ToInteger(), 4);
}

TEST_F(RecordEngine, WrongStateUnknownFieldsAndEmptyViewAreErrors) {
  auto E = NewEngine();
  EXPECT_TRUE(E->FieldExists("CustNo") == false) << "no schema read before Open";
  EXPECT_EQ(E->GetFieldCount().ToInteger(), 0);
  // ErrorOf returns the message of the error raised, and find only checks that the text contains
  // the phrase.
  EXPECT_NE(ErrorOf([&] { E->First(); }).find("needs an open table"), std::string::npos);
  E->Open();
  EXPECT_EQ(E->GetFieldCount().ToInteger(), 3);
  EXPECT_EQ(E->GetFieldName(2).ToString(), "City");
  // Field indexes start at 0, so the three fields are 0 to 2 and 3 is rejected.
  EXPECT_NE(ErrorOf([&] { E->GetFieldName(3); }).find("Field index 3 is out of range"), std::string::npos);
  // Field names match regardless of letter case.
  EXPECT_TRUE(E->FieldExists("custno") == true);
  EXPECT_TRUE(E->FieldExists("Nope") == false);
  EXPECT_TRUE(E->IsKeyField("CustNo") == true);
  EXPECT_TRUE(E->IsKeyField("City") == false);
  EXPECT_TRUE(E->IsKeyField("Nope") == false);
  EXPECT_EQ(E->GetFieldSize("Company").ToInteger(), 40);
  EXPECT_NE(ErrorOf([&] { E->GetFieldValue("Nope"); }).find("has no field named \"Nope\""), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->GetFieldSize("Nope"); }).find("Nope"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->SetFieldValue("City", "x"); }).find("call Insert or Edit first"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("There is no record to post"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->Edit(); }).find("no record to edit"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->Delete(); }).find("no record to delete"), std::string::npos);
  E->Insert();
  // A second Insert is refused while one is pending, and the state stays Insert.
  EXPECT_NE(ErrorOf([&] { E->Insert(); }).find("post or cancel it first"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { E->SetFieldValue("Nope", "x"); }).find("Nope"), std::string::npos);
  EXPECT_EQ(E->GetState().ToString(), "Insert");
  E->Close();
  EXPECT_EQ(E->GetState().ToString(), "InActive");
  EXPECT_TRUE(E->FieldExists("CustNo") == true) << "the schema stays known after Close";
  // Close discards the pending record, so the value reads as empty.
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), "");
}

TEST_F(RecordEngine, KeysAreUniqueAndNotEmptyAndARefusedPostKeepsThePendingRecord) {
  auto E = OpenEngine();
  Add(*E, "1221", "Kauai Dive Shoppe");
  E->Insert();
  E->SetFieldValue("CustNo", "1221");
  E->SetFieldValue("Company", "Copy");
  // A refused Post keeps the pending record and its values, so the key can be corrected and posted
  // again.
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("A record with key CustNo = 1221 already exists"), std::string::npos);
  EXPECT_EQ(E->GetState().ToString(), "Insert");
  E->SetFieldValue("CustNo", "");
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("Key field CustNo is empty"), std::string::npos);
  // A key made only of spaces counts as empty.
  E->SetFieldValue("CustNo", "   ");
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("Key field CustNo is empty"), std::string::npos);
  E->SetFieldValue("CustNo", "01221");  // another spelling is another key
  E->Post();
  EXPECT_EQ(Column(*E, "Company"), "Kauai Dive Shoppe,Copy");
  E->Edit();
  // Edit is held to the same rule: changing the key to one that already exists is refused.
  E->SetFieldValue("CustNo", "1221");
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("already exists"), std::string::npos);
  E->Cancel();
  // Cancel drops the refused edit, and both records remain.
  EXPECT_EQ(E->GetRecordCount().ToInteger(), 2);
}

TEST_F(RecordEngine, SizesCountCharactersAndNameFieldAndSize) {
  auto E = OpenEngine();
  E->Insert();
  const std::string Forty = [] {
    std::string S;
    for (int I = 0; I < 40; ++I) S += "台";
    return S;
  }();
  E->SetFieldValue("Company", Forty);  // 120 bytes, 40 characters: fits
  // The message quotes the whole value and counts characters, not bytes: 41 against 40.
  EXPECT_EQ(ErrorOf([&] { E->SetFieldValue("Company", Forty + "a"); }),
            "The value \"" + Forty + "a\" for field Company has 41 characters; the field holds at most 40");
  EXPECT_NE(ErrorOf([&] { E->SetFieldValue("CustNo", "123456789"); }).find("for field CustNo has 9 characters; the field holds at most 8"),
            std::string::npos);
  // An incomplete multi-byte sequence is refused before its length is checked.
  EXPECT_NE(ErrorOf([&] { E->SetFieldValue("City", "\xE5\x8F"); }).find("not valid UTF-8"), std::string::npos);
  // Exactly 8 characters fills CustNo.
  E->SetFieldValue("CustNo", "12345678");
  E->Post();
  EXPECT_EQ(E->GetFieldValue("Company").ToString(), Forty);
}

TEST_F(RecordEngine, KeyOrderIsNumericForNumbersAndCanBeReversed) {
  auto E = OpenEngine();
  for (const char* K : {"10", "9", "100", "A1", "B", "-5", "007", "7", "1.5"}) Add(*E, K);
  // Numeric keys sort by value and come before text keys. Equal values such as 7 and 007 keep 7
  // first.
  EXPECT_EQ(Column(*E), "-5,1.5,7,007,9,10,100,A1,B");
  E->GotoRecNo(5);  // "9"
  TakeTrace();
  // Reversing the order sends one data change and leaves the cursor on its record.
  E->SetOrderByDesc(true);
  EXPECT_EQ(TakeTrace(), "D;");
  EXPECT_TRUE(E->GetOrderByDesc() == true);
  EXPECT_EQ(E->GetFieldValue("CustNo").ToString(), "9") << "the cursor stays on its record";
  // With 9 records, position 5 from one end is position 5 from the other end, so RecNo is
  // unchanged.
  EXPECT_EQ(E->GetRecNo().ToInteger(), 5);
  EXPECT_EQ(Column(*E), "B,A1,100,10,9,007,7,1.5,-5");
  // A record posted later takes its place in the descending order.
  Add(*E, "50");
  EXPECT_EQ(Column(*E), "B,A1,100,50,10,9,007,7,1.5,-5");
  E->Close();
  E->Open();  // the order is kept across reopening
  EXPECT_EQ(Column(*E), "B,A1,100,50,10,9,007,7,1.5,-5");
  E->SetOrderByDesc(false);
  EXPECT_EQ(Column(*E), "-5,1.5,7,007,9,10,50,100,A1,B");
}

TEST_F(RecordEngine, DataSurvivesReopeningAndTheSchemaMayGrowAtTheEnd) {
  {
    auto E = OpenEngine();
    Add(*E, "1", "One", "台北市");
  }  // released without Close
  auto E = OpenEngine();
  EXPECT_EQ(Column(*E, "City"), "台北市");
  E->Close();
  // A field added at the end of the schema reads as empty in the records already stored.
  Dir.Write("customer.SFD", std::string(CustomerSchema) + "field Phone 15\n");
  E->Open();
  EXPECT_EQ(E->GetFieldCount().ToInteger(), 4);
  EXPECT_EQ(Column(*E, "Phone"), "");
  E->Close();
  // This schema drops City and Phone and moves the key, so Open refuses it and quotes the table as
  // stored.
  Dir.Write("customer.SFD", "table customer\nfield CustNo 8\nfield Company 40 key\n");
  EXPECT_NE(ErrorOf([&] { E->Open(); }).find("holds table customer with fields CustNo, Company, City, Phone (key CustNo)"),
            std::string::npos);
  // A refused Open leaves the engine inactive.
  EXPECT_TRUE(E->GetActive() == false);
  Dir.Write("bad.SFD", "table customer\nfield CustNo 8 key\nfield City x\n");
  E->SetSchemaFileName(Dir.File("bad.SFD"));
  // The message names the schema file, the line and the allowed range, 1 to 4000.
  EXPECT_EQ(ErrorOf([&] { E->Open(); }), Dir.File("bad.SFD") + " line 3: size \"x\" of field City must be a whole number from 1 to 4000 (characters)");
}

TEST_F(RecordEngine, RelativeSchemaNamesUseTheCurrentFolderAndDataLivesBesideTheSchema) {
  std::filesystem::create_directory(Dir.File("sub"));
  Dir.Write("sub/t.SFD", "table t\ndata ../data/t.db\nfield CustNo 5 key\nfield Company 5\nfield City 5\n");
  std::filesystem::create_directory(Dir.File("data"));
  const auto Old = std::filesystem::current_path();
  // The relative schema name is resolved against the current folder while Open runs.
  std::filesystem::current_path(Dir.Path());
  auto E = CoFileDataSet::Create();
  E->SetSchemaFileName("sub/t.SFD");
  E->Open();
  // The old folder is restored before Add. The data path was fixed at Open, relative to the
  // schema's folder: sub/../data/t.db.
  std::filesystem::current_path(Old);
  Add(*E, "1");
  EXPECT_TRUE(std::filesystem::exists(Dir.File("data/t.db")));
}

TEST_F(RecordEngine, AnInMemoryTableIsPrivateToItsEngine) {
  Dir.Write("mem.SFD", "table t\ndata :memory:\nfield CustNo 5 key\nfield Company 5\nfield City 5\n");
  auto A = NewEngine("", "mem.SFD");
  auto B = NewEngine("", "mem.SFD");
  A->Open();
  B->Open();
  Add(*A, "1");
  // Each engine has its own in-memory table, so B sees none of A's records.
  EXPECT_EQ(B->GetRecordCount().ToInteger(), 0);
  A->Close();
  A->Open();
  // Closing an in-memory table discards its records.
  EXPECT_EQ(A->GetRecordCount().ToInteger(), 0);
}

TEST_F(RecordEngine, CompositeKeysOrderByEachKeyFieldInTurn) {
  Dir.Write("orders.SFD", "table orders\nfield CustNo 8 key\nfield Company 40\nfield City 20 key\n");
  auto E = NewEngine("", "orders.SFD");
  E->Open();
  Add(*E, "2", "b", "台北");
  Add(*E, "10", "c", "A");
  Add(*E, "2", "a", "A");
  // Records sort by CustNo as a number, then by City: (2,A) gives a, (2,台北) gives b, and (10,A)
  // gives c.
  EXPECT_EQ(Column(*E, "Company"), "a,b,c");
  E->Insert();
  E->SetFieldValue("CustNo", "2");
  E->SetFieldValue("City", "A");
  // The duplicate message lists every key field with its value.
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("A record with key CustNo = 2, City = A already exists"), std::string::npos);
  E->SetFieldValue("City", "");
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("Key field City is empty"), std::string::npos);
  E->Cancel();
  // With the filter on, only the records with City A remain, which are a and c.
  E->AddFilterCommand("d,City,1,1,=,A,");
  E->SetFiltered(true);
  EXPECT_EQ(Column(*E, "Company"), "a,c");
}
