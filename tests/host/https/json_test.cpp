// Where the reader departs from the standard, and what it refuses. tests/peer/test_json.py has the standard's own.
#include <cmath>
#include <gtest/gtest.h>

#include "user/src/json.h"

namespace {

using namespace kovra;

TEST(Json, LooksUpTheFirstMemberOfAName) {
    const auto value = json::parse(R"( {"a": [1, true], "a": "x", "b": {"c": "d"}} )").value();
    EXPECT_EQ(value.get("a").as<json::Array>()->size(), 2);
    EXPECT_EQ(value.get("a").text(), "");
    EXPECT_EQ(value.get("b").get("c").text(), "d");
    EXPECT_TRUE(value.get("missing").get("deeper").as<json::Null>());
}

TEST(Json, ReadsNumbersAsTheStandardWritesThem) {
    const std::pair<std::string_view, double> cases[]{
        {"5", 5},   {"-0", -0.0},        {"0.5", 0.5},  {"2.5E1", 25}, {"1e+2", 100}, {"-1.5e-3", -0.0015},
        {"10", 10}, {"1e400", INFINITY}, {"1e-400", 0},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(std::bit_cast<uint64_t>(*json::parse(text).value().as<json::Number>()),
                  std::bit_cast<uint64_t>(number))
            << text;
}

TEST(Json, ReadsEscapes) {
    const base::TextPair cases[]{
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9")", "Aé"},
        {R"("\ud83d\ude00")", "😀"},
        {R"("\ud83dx\ude00")", "\uFFFDx\uFFFD"},
        {R"("\ud83d\u0200")", "\uFFFD\u0200"},
    };
    for (const auto& [text, wanted] : cases)
        EXPECT_EQ(json::parse(text).value().text(), wanted) << text;
}

TEST(Json, RefusesBrokenTexts) {
    for (const std::string_view text :
         {"", "[1,]", "[,1]", "[1 2]", "1 2", "[", "-", "1e", "1.2.3", "inf", "nan", "tru", "truex", "\f1", "\"\xFF\"",
          R"({"a":1,})", R"({"a" 1})", R"({1:1})", R"("open)", R"("\)", R"("\u12")", R"("\ud83d\u12")",
          // RFC 8259 writes numbers one way only, and strings with these escapes only
          "+1", "01", "-01", ".5", "1.", "1.e5", "1e+", "--1", "00", "0x10", "\"a\tb\"", "\"a\nb\"", "\"\x01\"",
          "\"\x1F\"", R"("\x41")", R"("\q")", R"("\u+041")", R"("\u 041")", R"("\')"})
        EXPECT_FALSE(json::parse(text)) << text;
}

TEST(Json, LimitsDepth) {
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(json::parse(nested(json::MAX_DEPTH)));
    EXPECT_FALSE(json::parse(nested(json::MAX_DEPTH + 1)));
    EXPECT_FALSE(json::parse(nested(1'000'000)));
}

TEST(Json, Writes) {
    EXPECT_EQ(json::quote("\"\\\n\r\t\b\x1B/\x7F"
                          "é"),
              R"("\"\\\n\r\t\u0008\u001b/)"
              "\x7F"
              "é\"");
    EXPECT_EQ(json::object({{"a", "1"}, {"c", "x\"y"}}), R"({"a":"1","c":"x\"y"})");
    EXPECT_EQ(json::object({}), "{}");
}

// What the system writes, its own reader (and so a strict server) reads back as the same text.
TEST(Json, WrittenStringsReadBackAsThemselves) {
    const std::string_view cases[] = {
        "", "a\"b\\c", std::string_view("\0\n\r\x1b\x7f", 5), "\u2028\u202e", "ş😀", "}],\"x\":{",
    };
    for (const std::string_view text : cases) {
        const auto back = json::parse(json::object({{"k", text}}));
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->get("k").text(), text);
    }
    const auto stray = json::parse(json::quote("a\xff\xc3"));
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->text(), "a\uFFFD\uFFFD");
}

} // namespace
