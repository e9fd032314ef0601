// What only a table on a server meets: a network that holds requests back, a server that stops
// answering, a flood of notices to an idle engine, unique indexes that are not the key's, keys
// that can outgrow the server's index, and databases whose defaults are not the engine's.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/recordengine/StorageFixture.h"

using namespace qf;

namespace {

// Waits until Yes() or ten seconds passed; returns Yes().
template <class F>
bool Eventually(F&& Yes) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Yes() && std::chrono::steady_clock::now() < Until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return Yes();
}

const char* const Fields = "field CustNo 8 key\nfield Company 40\nfield City 20\n";

}  // namespace

TEST_F(PgEngine, ARequestHeldUpInTheNetworkCannotCommitOnceTheSettleHasLooked) {
  TPgTestServer& Server = TPgTestServer::Server();
  OpenEngine()->Close();  // the tables, made by their owner
  // A clerk who logs in as one role and works as another may not end its own sessions.
  const std::string Clerk = "in_" + FSchemaName, Works = "as_" + FSchemaName;
  Server.Exec("CREATE ROLE " + Works + " NOLOGIN; CREATE ROLE " + Clerk + " LOGIN IN ROLE " + Works +
              "; GRANT USAGE ON SCHEMA " + FSchemaName + " TO " + Works +
              "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + FSchemaName + " TO " +
              Works + "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA " + FSchemaName + " TO " + Works);
  const struct {
    const char* Who;
    std::string User;  // more of the data line
    const char* Key;
    const char* Outcome;
    bool Stored;        // whether the late request may have stored the post
    const char* After;  // the keys stored then
  } Cases[] = {
      {"a user who may end the session", "", "20",
       "broke while the change was being stored, and the server did not store it. The connection is back",
       false, "200"},
      {"a user who may not",
       " user=" + Clerk + " options='-csearch_path=" + FSchemaName + " -crole=" + Works + "'", "30",
       "the server did not let the engine end the broken session (ERROR: must be a member of the role whose "
       "process is being terminated",
       true, "30,200,300"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Who);
    TPgProxy Proxy(ServerSocket());
    std::string Line = Server.ConnInfo(FSchemaName);
    Line.replace(0, Line.find(' '), "host=" + Proxy.Folder());
    if (!C.User.empty()) Line = Line.substr(0, Line.find(" user=")) + C.User;
    Dir.Write("customer.SFD", "table customer\ndata postgresql:" + Line + "\n" + Fields);
    auto E = OpenEngine();
    Add(*E, std::string(C.Key) + "0");  // prepares the post on this connection
    // The post's request is held in the network, and the engine's side of the connection is cut:
    // the engine settles while the request is still on its way to the old session.
    Proxy.Hold(true, false);
    std::thread Cut([&] {
      Eventually([&] { return Proxy.HeldUp() > 0; });
      Proxy.CutClients();
    });
    E->Insert();
    E->SetFieldValue("CustNo", C.Key);
    const std::string Outcome = ErrorOf([&] { E->Post(); });
    Cut.join();
    EXPECT_NE(Outcome.find(C.Outcome), std::string::npos) << Outcome;
    if (C.Stored) {
      EXPECT_NE(Outcome.find(
                    "so the change may or may not have been stored; look at the record before you try again"),
                std::string::npos)
          << Outcome;
    }
    E->Cancel();
    // Now the request arrives. It may only reach a session the settle has ended.
    Proxy.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    E->Close();
    Dir.Write("customer.SFD",
              "table customer\ndata postgresql:" + Server.ConnInfo(FSchemaName) + "\n" + Fields);
    EXPECT_EQ(Column(*OpenEngine()), C.After) << "the post is stored only where the outcome was left open";
  }
}

TEST_F(PgEngine, AServerThatStopsAnsweringGivesAClearErrorWithinTheLimits) {
  ShortLimits(1000, 1000, 500, 1000);
  TPgTestServer::Server().Exec(
      "CREATE FUNCTION " + FSchemaName +
      ".sleepy() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(3); RETURN "
      "NULL; END $$");
  OpenEngine()->Close();
  TPgTestServer::Server().Exec("CREATE TRIGGER sleepy AFTER INSERT ON " + FSchemaName +
                               ".customer FOR EACH ROW WHEN (NEW.\"Company\" = 'sleepy') EXECUTE FUNCTION " +
                               FSchemaName + ".sleepy()");
  enum TWhat { Open, Read, Post, SlowPost };
  const struct {
    const char* Moment;
    TWhat What;
    const char* Error;
    double Within;  // seconds
  } Cases[] = {
      {"connecting", Open, ") cannot be reached: the server did not answer within 1 second", 2.5},
      {"reading", Read,
       ") was lost: the server did not answer within 2 seconds. Close the table and open it again", 3},
      {"posting, the server gone meanwhile", Post,
       "broke while the change was being stored, and the server could not be reached, or did not end the "
       "broken "
       "session, within 1 second, so the change may or may not have been stored",
       4},
      {"posting what the server works on too long", SlowPost,
       " did not finish a request of the record engine within 1 second and cancelled it. Nothing was changed",
       3},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Moment);
    TPgProxy Proxy(ServerSocket());
    WriteSchemaThrough(Proxy);
    auto E = NewEngine();
    if (C.What != Open) {
      E->Open();
      Add(*E, "1" + std::to_string(C.What));  // prepares the post on this connection
    }
    if (C.What != SlowPost) {
      Proxy.Hold(true, true);
      Proxy.Unanswered(true);
    }
    const auto Start = std::chrono::steady_clock::now();
    const std::string Error = ErrorOf([&] {
      if (C.What == Open) E->Open();
      if (C.What == Read) E->GetResyncCount();
      if (C.What == Post || C.What == SlowPost) {
        E->Insert();
        E->SetFieldValue("CustNo", "2");
        E->SetFieldValue("Company", C.What == SlowPost ? "sleepy" : "");
        E->Post();
      }
    });
    const double Took = SecondsSince(Start);
    EXPECT_NE(Error.find(C.Error), std::string::npos) << Error;
    EXPECT_LT(Took, C.Within) << Error;
  }
}

TEST_F(PgEngine, AnIdleEngineReadsItsNoticesWithoutMovingItsView) {
  auto A = OpenEngine("A");
  Add(*A, "10");
  TakeTrace();
  // Far more notices than a socket holds, while A does nothing: the server must not be left
  // blocked writing them to A's session.
  PGconn* C = Connect();
  PGresult* Flood =
      PQexec(C, "SELECT count(pg_notify('qf_log_customer', g::text)) FROM generate_series(1, 100000) g");
  ASSERT_EQ(PQresultStatus(Flood), PGRES_TUPLES_OK) << PQresultErrorMessage(Flood);
  PQclear(Flood);
  EXPECT_TRUE(WaitFor(C, "SELECT count(*) = 0 FROM pg_stat_activity WHERE wait_event = 'ClientWrite'"))
      << "a session stays blocked sending notices";
  PQfinish(C);
  EXPECT_EQ(TakeTrace(), "") << "the view did not move";
  EXPECT_EQ(A->GetRecordCount().ToInteger(), 1);
  // What other programs write still shows at A's next move.
  Add(*OpenEngine(), "20");
  A->First();
  EXPECT_EQ(Column(*A), "10,20");
}

TEST_F(PgEngine, OnlyTheKeysIndexMakesADuplicateKeyAndALogSequenceBehindItsLogIsSetAgainAtOpen) {
  TPgTestServer& Server = TPgTestServer::Server();
  auto E = OpenEngine();
  for (const char* K : {"10", "11", "12"}) Add(*E, K, std::string("Co") + K);
  // An index someone added: a refusal of it is no duplicate key.
  Server.Exec("CREATE UNIQUE INDEX company_once ON " + FSchemaName + ".customer (\"Company\")");
  E->Insert();
  E->SetFieldValue("CustNo", "20");
  E->SetFieldValue("Company", "Co10");
  const std::string Other = ErrorOf([&] { E->Post(); });
  EXPECT_NE(
      Other.find(
          " refused the change: ERROR: duplicate key value violates unique constraint \"company_once\""),
      std::string::npos)
      << Other;
  EXPECT_NE(Other.find("Nothing was changed"), std::string::npos) << Other;
  E->Cancel();
  Server.Exec("DROP INDEX " + FSchemaName + ".company_once");
  // A restore from a backup may leave the sequence that numbers the log behind the log.
  for (const char* Restore : {"1, true", "1, false"}) {
    SCOPED_TRACE(Restore);
    Server.Exec("SELECT setval('" + FSchemaName + ".qf_seq_customer', " + Restore + ")");
    E->Insert();
    E->SetFieldValue("CustNo", std::string("3") + Restore[3]);
    const std::string Clash = ErrorOf([&] { E->Post(); });
    EXPECT_NE(
        Clash.find(
            " refused the change: the number of its change-log entry is taken already, as after a "
            "restore of the table from a backup. Nothing was changed; close the table and open it again"),
        std::string::npos)
        << Clash;
    E->Cancel();
    E->Close();
    E->Open();  // sets the sequence after the log
    Add(*E, std::string("4") + Restore[3]);
  }
  E->Insert();
  E->SetFieldValue("CustNo", "10");
  EXPECT_NE(ErrorOf([&] { E->Post(); }).find("A record with key CustNo = 10 already exists"),
            std::string::npos);
  E->Cancel();
  EXPECT_EQ(Column(*OpenEngine()), "10,11,12,4f,4t");
}

TEST_F(PgEngine, AKeyThatCanOutgrowTheServersIndexIsRefusedAtOpen) {
  const struct {
    const char* Keys;
    const char* Error;  // empty: opens; %s stands for the schema file
  } Cases[] = {
      {"field Name 673 key\n",
       "The key of the schema %s, Name (673 characters), is too long for a table on a PostgreSQL server: a "
       "key value "
       "may take up to 2695 bytes there, and the server's index holds at most 2692"},
      {"field Name 1000 key\n", "Name (1000 characters), is too long for a table on a PostgreSQL server"},
      {"field A 300 key\nfield B 400 key\n", "A (300 characters), B (400 characters), is too long"},
      {"field Name 672 key\n", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Keys);
    WriteSchema(std::string("table wide\n") + C.Keys, "wide.SFD");
    auto E = NewEngine("", "wide.SFD");
    const std::string Error = ErrorOf([&] { E->Open(); });
    if (*C.Error) {
      std::string Want = C.Error;
      if (const size_t At = Want.find("%s"); At != std::string::npos)
        Want.replace(At, 2, Dir.File("wide.SFD"));
      EXPECT_NE(Error.find(Want), std::string::npos) << Error;
      continue;
    }
    ASSERT_EQ(Error, "(no error)");
    // The longest key: 672 characters of four bytes each, all different, so nothing compresses.
    std::string Key;
    for (char32_t Code = 0x10000; Code < 0x10000 + 672 * 97; Code += 97) {
      Key += static_cast<char>(0xF0 | (Code >> 18));
      Key += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
      Key += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
      Key += static_cast<char>(0x80 | (Code & 0x3F));
    }
    E->Insert();
    E->SetFieldValue("Name", Key);
    E->Post();
    EXPECT_EQ(E->GetFieldValue("Name").ToString(), Key);
  }
}

TEST_F(PgEngine, DatabasesWithOtherDefaultsAreUsedAsTheEngineNeedsOrRefused) {
  TPgTestServer& Server = TPgTestServer::Server();
  const std::string Base = "qf_" + FSchemaName;
  auto SchemaOn = [&](const std::string& Database) {
    std::string Line = Server.ConnInfo();
    Line.replace(Line.find("dbname=postgres"), 15, "dbname=" + Database);
    Dir.Write("customer.SFD", "table customer\ndata postgresql:" + Line + "\n" + Fields);
    return Line;
  };
  // A database whose texts are not kept in UTF-8 counts and stores characters otherwise.
  for (const char* Encoding : {"SQL_ASCII", "LATIN1"}) {
    SCOPED_TRACE(Encoding);
    const std::string Database = Base + (Encoding[0] == 'S' ? "_ascii" : "_latin1");
    Server.Exec("CREATE DATABASE " + Database + " ENCODING '" + Encoding +
                "' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
    SchemaOn(Database);
    const std::string Error = ErrorOf([&] { OpenEngine(); });
    EXPECT_NE(Error.find(") keeps the texts of its database in the encoding " + std::string(Encoding) +
                         "; the record engine needs a database in UTF8"),
              std::string::npos)
        << Error;
    Server.Exec("DROP DATABASE " + Database);
  }
  // Whatever a database's default isolation, a post over a record that another user changed
  // while the post waited for the writers' lock is refused as such.
  const std::string Database = Base + "_rr";
  Server.Exec("CREATE DATABASE " + Database);
  Server.Exec("ALTER DATABASE " + Database + " SET default_transaction_isolation = 'repeatable read'");
  const std::string Line = SchemaOn(Database);
  {
    auto E = OpenEngine();
    Add(*E, "10", "before");
    E->Edit();
    E->SetFieldValue("Company", "mine");
    PGconn* Other = PQconnectdb(Line.c_str());
    PQclear(PQexec(Other, "BEGIN"));
    PGresult* Theirs =
        PQexec(Other,
               "SELECT (qf_upd_customer(qf_id, qf_ver, qf_key, qf_key, ARRAY['10', 'theirs', '']::text[], 1, "
               "'qf_log_customer')).* FROM customer");
    EXPECT_EQ(PQresultStatus(Theirs), PGRES_TUPLES_OK) << PQresultErrorMessage(Theirs);
    PQclear(Theirs);
    PGconn* Watch = Connect();
    std::thread Commit([&] {
      WaitFor(Watch,
              "SELECT count(*) > 0 FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = '" +
                  Database + "'");
      PQclear(PQexec(Other, "COMMIT"));
    });
    const std::string Error = ErrorOf([&] { E->Post(); });
    Commit.join();
    PQfinish(Watch);
    PQfinish(Other);
    EXPECT_EQ(Error.rfind("Record CustNo = 10 was changed by another user after you began editing it", 0), 0u)
        << Error;
    E->Cancel();
    EXPECT_EQ(E->GetFieldValue("Company").ToString(), "theirs");
  }
  Server.Exec("DROP DATABASE " + Database + " WITH (FORCE)");
}
