/*
 * Checks how an engine value compares with booleans and converts to text and integers. Only a
 * value built from a boolean equals true or false. ToInteger accepts trimmed decimal text with an
 * optional sign. It throws Exception on an empty value and on empty, partial, fractional,
 * sign-only or out-of-range text.
 */
#include <gtest/gtest.h>

#include "engine/EngineValue.h"
#include "platform/toolkit/SysUtils.h"

using namespace qf;

TEST(EngineValue, BooleansCompareOnlyWithTheirOwnKind) {
  EXPECT_TRUE(TEngineValue(true) == true);
  EXPECT_FALSE(TEngineValue(true) == false);
  EXPECT_TRUE(TEngineValue(false) == false);
  EXPECT_FALSE(TEngineValue() == true);
  EXPECT_FALSE(TEngineValue() == false) << "an empty value is neither true nor false";
  EXPECT_FALSE(TEngineValue(1) == true);
  EXPECT_FALSE(TEngineValue("True") == true);
}

TEST(EngineValue, TextAndIntegerConversions) {
  struct {
    TEngineValue V;
    const char* Text;
  } const Texts[] = {{TEngineValue(), ""}, {true, "True"}, {false, "False"}, {-17, "-17"}, {"Browse", "Browse"}};
  for (const auto& C : Texts) EXPECT_EQ(C.V.ToString(), C.Text);

  EXPECT_EQ(TEngineValue(42).ToInteger(), 42);
  EXPECT_EQ(TEngineValue(true).ToInteger(), 1);
  EXPECT_EQ(TEngineValue(" -5 ").ToInteger(), -5);
  EXPECT_EQ(TEngineValue("+7").ToInteger(), 7);
  // 2147483648 is one more than 2^31 − 1, so the test expects it to throw rather than wrap.
  for (const char* Bad : {"", "12a", "2147483648", "1.5", "+"}) EXPECT_THROW(TEngineValue(Bad).ToInteger(), Exception);
  EXPECT_THROW(TEngineValue().ToInteger(), Exception);
}
