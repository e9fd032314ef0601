// The demo's sample customers: the CSV kept in the repository and the Paradox table the build
// makes from it.
#include <gtest/gtest.h>

#include <set>

#include "platform/desktopdb/Table.h"

using namespace qf;

namespace {

const std::vector<std::string> CustomerFields = {"CustNo",  "Company", "Addr1",          "Addr2", "City",
                                                 "State",   "Zip",     "Country",        "Phone", "FAX",
                                                 "TaxRate", "Contact", "LastInvoiceDate"};
// The record engine's field sizes in characters, in the order above.
const size_t CustomerSizes[] = {8, 40, 40, 40, 20, 20, 10, 20, 15, 15, 8, 30, 20};

// Reads the sample CSV from the path given in QF_DEMO_CUSTOMER_CSV; each test parses it afresh.
TTableData Customers() { return ReadCsvFile(QF_DEMO_CUSTOMER_CSV); }

TEST(DemoData, GeneratedParadoxTableHoldsExactlyTheCsvRowsInOrder) {
  TTableData Csv = Customers();
  // The table is found through the DBDEMOS alias, which is unregistered at the end of the test.
  TDatabaseAliases::Register("DBDEMOS", QF_DEMO_DBDEMOS_DIR);
  TTable Table1(nullptr);
  Table1.SetDatabaseName("DBDEMOS");
  Table1.SetTableName("customer.db");
  Table1.Open();
  ASSERT_EQ(Table1.FieldCount(), static_cast<int>(Csv.FieldNames.size()));
  for (int I = 0; I < Table1.FieldCount(); ++I) EXPECT_EQ(Table1.Fields(I).FieldName(), Csv.FieldNames[I]);
  EXPECT_EQ(Table1.RecordCount(), static_cast<int>(Csv.Rows.size()));
  size_t Row = 0;
  for (; !Table1.Eof(); Table1.Next(), ++Row) {
    // Stops before indexing past the CSV when the table holds more records than the CSV has rows;
    // the check after the loop catches a table that ends early.
    ASSERT_LT(Row, Csv.Rows.size());
    for (int I = 0; I < Table1.FieldCount(); ++I)
      EXPECT_EQ(Table1.Fields(I).AsString(), Csv.Rows[Row][I])
          << "row " << Row + 1 << ", " << Csv.FieldNames[I];
  }
  EXPECT_EQ(Row, Csv.Rows.size());
  Table1.Close();
  TDatabaseAliases::Unregister("DBDEMOS");
}

TEST(DemoData, CsvFitsTheRecordEngineSchema) {
  TTableData Csv = Customers();
  ASSERT_EQ(Csv.FieldNames, CustomerFields);
  std::set<std::string> Keys;
  bool Chinese = false;
  std::set<std::string> Cities;
  for (const auto& R : Csv.Rows) {
    // Sizes are counted in characters with Utf8Length, not bytes, so a Chinese company name is
    // held to Company's 40 characters however many bytes it takes.
    for (size_t I = 0; I < R.size(); ++I)
      EXPECT_LE(Utf8Length(R[I]), CustomerSizes[I]) << CustomerFields[I] << " of " << R[0] << ": " << R[I];
    // CustNo must be four digits without a leading zero: 1221 passes, while 0123 and 12345 fail.
    EXPECT_TRUE(R[0].size() == 4 && R[0].find_first_not_of("0123456789") == std::string::npos &&
                R[0][0] != '0')
        << R[0];
    EXPECT_TRUE(Keys.insert(R[0]).second) << "CustNo " << R[0] << " is used twice";
    // Company has fewer characters than bytes once it holds any character outside ASCII, which
    // takes two or more bytes in UTF-8.
    Chinese = Chinese || Utf8Length(R[1]) < R[1].size();
    Cities.insert(R[4]);
  }
  EXPECT_TRUE(Chinese);
  EXPECT_TRUE(Cities.count("Taipei") && Cities.count("Kaohsiung"));
}

// The demo's filter lines keep records whose CustNo starts with 13 to 45; the sample must give
// it rows on both sides.
TEST(DemoData, DemoFilterKeepsAboutHalfTheCustomers) {
  TTableData Csv = Customers();
  size_t Kept = 0;
  for (const auto& R : Csv.Rows) {
    // CustNo has four digits, so its first two give the filter's prefix: 1221 gives 12 and is left
    // out, while 1351 gives 13 and is kept.
    int Prefix = std::stoi(R[0].substr(0, 2));
    Kept += Prefix >= 13 && Prefix <= 45;
  }
  std::printf("demo filter keeps %zu of %zu customers\n", Kept, Csv.Rows.size());
  EXPECT_EQ(Csv.Rows.size(), 55u);
  EXPECT_EQ(Kept, 27u);
}

}  // namespace
