/*
 * Checks the conversion between CP1252 bytes and UTF-8: each nonzero byte survives a round trip,
 * and a character CP1252 lacks becomes a question mark.
 */
#include "xbase/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, RoundTripsEveryByte) {
  std::string all;
  // Counting starts at 1, so the zero byte is never part of the text.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(xb::utf8_to_cp1252(xb::cp1252_to_utf8(all)), all);
}

TEST(Codepage, SpanishTextBecomesUtf8) {
  // The literal is compiled to CP1252 bytes.
  std::string cp = "Atención Ñandú €";
  EXPECT_EQ(cp.size(), 16u);
  EXPECT_EQ(xb::cp1252_to_utf8(cp), "Atenci\xC3\xB3n \xC3\x91\x61nd\xC3\xBA \xE2\x82\xAC" + std::string());
}

TEST(Codepage, UnmappableBecomesQuestionMark) {
  EXPECT_EQ(xb::utf8_to_cp1252("\xE4\xB8\xAD"), "?");
}

}  // namespace
