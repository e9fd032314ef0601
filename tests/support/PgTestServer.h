// A throw-away PostgreSQL 15 cluster for the tests and the benchmarks: initdb in a temporary
// folder, a server that listens only on a Unix socket in that folder, stopped and removed when the
// process ends. Run as root, the server programs run as the postgres system user (the server
// refuses to run as root), which then owns the folder.
//
// The server programs come from /usr/lib/postgresql/15/bin (QF_PG_BIN overrides it); when they
// are missing, Server() throws with a message that says which package to install.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

class TPgTestServer {
 public:
  // The process's server, started on first use; a failure to start is kept and thrown again.
  static TPgTestServer& Server() {
    static std::string Failure;
    static std::unique_ptr<TPgTestServer> Instance;
    if (!Instance && Failure.empty()) {
      try {
        Instance.reset(new TPgTestServer());
      } catch (const std::exception& E) {
        Failure = E.what();
      }
    }
    if (!Instance) throw std::runtime_error(Failure);
    return *Instance;
  }

  ~TPgTestServer() {
    if (FStarted) Run({Bin("pg_ctl"), "-D", FFolder + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code Ec;
    std::filesystem::remove_all(FFolder, Ec);
  }

  // A libpq connection string to the cluster's postgres database; with a Schema, tables go
  // there (it is the first of the search path).
  std::string ConnInfo(const std::string& Schema = "") const {
    std::string S = "host=" + FFolder + " port=" + std::to_string(Port) + " dbname=postgres user=postgres";
    if (!Schema.empty()) S += " options='-csearch_path=" + Schema + "'";
    return S;
  }
  const std::string& Folder() const { return FFolder; }

  // Runs SQL as the superuser; throws on failure.
  void Exec(const std::string& Sql) const {
    PGconn* C = PQconnectdb(ConnInfo().c_str());
    std::string Error;
    if (PQstatus(C) != CONNECTION_OK) {
      Error = PQerrorMessage(C);
    } else {
      PGresult* R = PQexec(C, Sql.c_str());
      if (PQresultStatus(R) != PGRES_COMMAND_OK && PQresultStatus(R) != PGRES_TUPLES_OK) Error = PQresultErrorMessage(R);
      PQclear(R);
    }
    PQfinish(C);
    if (!Error.empty()) throw std::runtime_error("SQL on the test server failed (" + Sql + "): " + Error);
  }

  static constexpr int Port = 5432;  // only names the socket file in the private folder

  // The server program named Program, in the server's binaries folder (QF_PG_BIN overrides it).
  std::string Bin(const std::string& Program) const { return FBin + "/" + Program; }
  // Runs a server program (as postgres when root), its output going to the folder's log.
  int Run(std::vector<std::string> Args) const {
    if (FAsPostgres) Args.insert(Args.begin(), {"runuser", "-u", "postgres", "--"});
    const pid_t Pid = fork();
    if (Pid < 0) return -1;
    if (Pid == 0) {
      const int Out = open((FFolder + "/programs.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
      if (Out >= 0) {
        dup2(Out, 1);
        dup2(Out, 2);
      }
      std::vector<char*> Argv;
      for (std::string& A : Args) Argv.push_back(A.data());
      Argv.push_back(nullptr);
      execvp(Argv[0], Argv.data());
      _exit(127);
    }
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0)
      if (errno != EINTR) return -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

 private:
  TPgTestServer() {
    const char* Override = getenv("QF_PG_BIN");
    FBin = Override && *Override ? Override : "/usr/lib/postgresql/15/bin";
    for (const char* Program : {"initdb", "pg_ctl", "postgres"})
      if (access(Bin(Program).c_str(), X_OK) != 0)
        throw std::runtime_error("The PostgreSQL 15 server program " + Bin(Program) +
                                 " is missing, so the tests on a PostgreSQL server cannot run. Install the packages "
                                 "postgresql and libpq-dev (scripts/setup.sh does), or set QF_PG_BIN to the folder of "
                                 "initdb and pg_ctl");
    std::string Pattern = (std::filesystem::temp_directory_path() / "qf_pg_XXXXXX").string();
    if (mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for the test server");
    FFolder = Pattern;
    if (geteuid() == 0) {
      const passwd* Pw = getpwnam("postgres");
      if (!Pw)
        throw std::runtime_error("Running as root, the test server must run as the postgres system user, and there "
                                 "is none; install the package postgresql (scripts/setup.sh does)");
      if (chown(FFolder.c_str(), Pw->pw_uid, Pw->pw_gid) != 0)
        throw std::runtime_error("Cannot hand the folder " + FFolder + " to the postgres user");
      FAsPostgres = true;
    }
    const std::string Data = FFolder + "/data";
    if (Run({Bin("initdb"), "-D", Data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"}) != 0)
      throw std::runtime_error("initdb failed for the test server:\n" + Log());
    // The tests need no durability; in the configuration file rather than on the command line, so
    // that ALTER SYSTEM can turn it back on (the benchmarks do).
    std::ofstream(Data + "/postgresql.conf", std::ios::app) << "\nfsync = off\n";
    const std::string Options = "-k " + FFolder + " -c listen_addresses= -p " + std::to_string(Port);
    if (Run({Bin("pg_ctl"), "-D", Data, "-l", FFolder + "/server.log", "-o", Options, "-w", "-t", "60", "start"}) != 0)
      throw std::runtime_error("The test server did not start:\n" + Log() + ReadFile(FFolder + "/server.log"));
    FStarted = true;
  }



  static std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
  std::string Log() const { return ReadFile(FFolder + "/programs.log"); }

  std::string FBin, FFolder;
  bool FAsPostgres = false, FStarted = false;
};
