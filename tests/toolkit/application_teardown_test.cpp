// A program may end however a C++ program ends, with or without Application->Finalize: each way
// runs in a child process (qf_teardown_probe) with a shown form, and must end with its own
// status, not a signal, with the form freed (its OnDestroy ran) and without a warning from the
// platform about what was left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

struct TEnding {
  const char* Mode;
  int ExitCode;  // -1: ends by std::terminate (SIGABRT), as C++ ends an uncaught exception
  const char* StderrHas;
  bool Freed;  // the form's OnDestroy ran
};

void PrintTo(const TEnding& E, std::ostream* Out) { *Out << E.Mode; }

class ApplicationTeardownTest : public ::testing::TestWithParam<TEnding> {};

TEST_P(ApplicationTeardownTest, EndsWithoutACrash) {
  const TEnding& E = GetParam();
  const std::string Err = ::testing::TempDir() + "teardown-" + E.Mode + ".err";
  const std::string Out = ::testing::TempDir() + "teardown-" + E.Mode + ".out";
  // The child inherits this process's environment, offscreen platform included.
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&Actions, 2, Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char* Argv[] = {const_cast<char*>(QF_TEARDOWN_PROBE), const_cast<char*>(E.Mode), nullptr};
  pid_t Pid = 0;
  const int Spawned = posix_spawn(&Pid, QF_TEARDOWN_PROBE, &Actions, nullptr, Argv, environ);
  posix_spawn_file_actions_destroy(&Actions);
  ASSERT_EQ(Spawned, 0);
  int Status = 0;
  ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
  // What the program wrote, less the platform's notice about the machine's session setup.
  std::ifstream In(Err);
  std::string Stderr;
  for (std::string Line; std::getline(In, Line);)
    if (Line.rfind("QStandardPaths:", 0) != 0) Stderr += Line + "\n";
  std::stringstream Stdout;
  Stdout << std::ifstream(Out).rdbuf();
  EXPECT_EQ(Stdout.str(), E.Freed ? "form freed\n" : "");
  if (E.ExitCode >= 0) {
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status) << "\n" << Stderr;
    EXPECT_EQ(WEXITSTATUS(Status), E.ExitCode) << Stderr;
    EXPECT_EQ(Stderr, "");
  } else {
    ASSERT_TRUE(WIFSIGNALED(Status)) << Stderr;
    EXPECT_EQ(WTERMSIG(Status), SIGABRT) << Stderr;
    EXPECT_NE(Stderr.find(E.StderrHas), std::string::npos) << Stderr;
    EXPECT_EQ(Stderr.find("Sanitizer"), std::string::npos) << Stderr;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ApplicationTeardownTest,
    ::testing::Values(TEnding{"return", 0, "", true}, TEnding{"exit", 0, "", true},
                      TEnding{"exit-in-handler", 0, "", true}, TEnding{"finalize-twice", 0, "", true},
                      TEnding{"outlive-finalize", 0, "", true}, TEnding{"failed-form", 1, "", true},
                      TEnding{"no-initialize", 0, "", true}, TEnding{"throw", -1, "thrown out of main", false}),
    [](const ::testing::TestParamInfo<TEnding>& I) {
      std::string Name = I.param.Mode;
      for (char& C : Name)
        if (C == '-') C = '_';
      return Name;
    });

}  // namespace
