// The program's own messages through the message catalogue built into the build tree: English
// as written under C and English, the catalogue's text under Traditional and Simplified Chinese.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/Messages.h"
#include "platform/toolkit/SysUtils.h"
#include "tests/support/MessageLanguage.h"

using namespace qf;

namespace {

TEST(Messages, TheCatalogueIsFoundFromTheBuildTree) {
  EXPECT_FALSE(MessageCatalogueFolder().empty());
}

TEST(Messages, ReadInTheLanguageSet) {
  struct TCase {
    const char* Language;
    const char* Error;
    const char* Confirm;
  };
  const TCase Cases[] = {
      {"C", "Error", "Confirm"},
      {"en_US", "Error", "Confirm"},
      {"zh_TW", "錯誤", "確認"},
      {"zh_CN", "错误", "确认"},
      // A language without a catalogue reads English; the next one listed is tried first.
      {"fr:zh_TW", "錯誤", "確認"},
      {"fr", "Error", "Confirm"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Language);
    TScopedMessageLanguage Language(C.Language);
    EXPECT_STREQ(Tr("Error"), C.Error);
    EXPECT_STREQ(Tr("Confirm"), C.Confirm);
  }
  // An id no catalogue knows, and the empty id (a catalogue's header), read as written.
  TScopedMessageLanguage Language("zh_TW");
  EXPECT_STREQ(Tr("No such message"), "No such message");
  EXPECT_STREQ(Tr(""), "");
}

TEST(Messages, PartsFillTheNumberedPlaces) {
  TScopedMessageLanguage Language("C");
  EXPECT_EQ(Tr("%2 then %1; 100%, %0 and %9 stay", {"a", "%1"}), "%1 then a; 100%, %0 and %9 stay");
  EXPECT_EQ(Tr("Error", {"unused"}), "Error");
}

// LANG names a language whose locale may not be generated on this machine: the messages speak it
// all the same once the program's locale was set from the environment.
TEST(Messages, TheEnvironmentsLanguageIsSpokenWithoutItsLocale) {
  TScopedMessageLanguage Restore("C");
  std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
  for (const char* Name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* V = std::getenv(Name);
    Saved.emplace_back(Name, V != nullptr ? std::optional<std::string>(V) : std::nullopt);
    unsetenv(Name);
  }
  setenv("LANG", "zh_TW.UTF-8", 1);
  std::setlocale(LC_MESSAGES, "");  // as the program does at its start; it may fail
  UseEnvironmentMessageLanguage();
  EXPECT_STREQ(Tr("Error"), "錯誤");
  for (const auto& [Name, Value] : Saved)
    if (Value)
      setenv(Name, Value->c_str(), 1);
    else
      unsetenv(Name);
}

}  // namespace

// Numbers in messages are grouped by threes, the sign kept in front of the first group.
TEST(GroupedNumbers, DigitsAreGroupedByThreesFromTheRight) {
  const std::pair<int64_t, const char*> Cases[] = {
      {0, "0"},         {999, "999"},       {1000, "1,000"},          {55, "55"},
      {-999, "-999"},   {-1000, "-1,000"},  {10000000, "10,000,000"}, {123456789012, "123,456,789,012"},
  };
  for (const auto& [Value, Text] : Cases) EXPECT_EQ(IntToGroupedStr(Value), Text) << Value;
}
