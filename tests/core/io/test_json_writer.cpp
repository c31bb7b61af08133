/*
 * Pins the exact text write_json gives for a Json value: two-space indentation, one member or
 * element per line, empty containers on one line, shortest numbers and raw UTF-8. Expected layouts
 * are joined by lines() with TEXT_LINE_END, so they hold for whatever line end the header defines.
 * Values without a JSON form must raise WriteError, and a round trip through Json::parse shows
 * that no digits are lost.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "core/io/json_writer.h"

using namespace trevanox;

namespace {

// Puts the line end between parts and not after the last, so a comparison also checks that the
// text stops at its closing bracket.
std::string lines(std::initializer_list<const char*> parts)
{
    std::string out;
    bool first = true;
    for (const char* p : parts) {
        if (!first)
            out += TEXT_LINE_END;
        first = false;
        out += p;
    }
    return out;
}

}  // namespace

TEST(JsonWriter, LayoutOfNestedValues)
{
    // The output must keep this order of insertion, which is not alphabetical; sorted keys would
    // break the comparison.
    Json doc = Json::object();
    doc["version"] = "1.1";
    doc["size"] = Json::array({600, 400});
    doc["points"] = Json::array({Json::array({1, 2.5}), Json::array()});
    doc["empty"] = Json::object();
    doc["flag"] = true;
    doc["off"] = false;
    doc["nested"] = Json::object({{"a", nullptr}});
    EXPECT_EQ(write_json(doc), lines({
                                   "{",
                                   "  \"version\": \"1.1\",",
                                   "  \"size\": [",
                                   "    600,",
                                   "    400",
                                   "  ],",
                                   "  \"points\": [",
                                   "    [",
                                   "      1,",
                                   "      2.5",
                                   "    ],",
                                   "    []",
                                   "  ],",
                                   "  \"empty\": {},",
                                   "  \"flag\": true,",
                                   "  \"off\": false,",
                                   "  \"nested\": {",
                                   "    \"a\": null",
                                   "  }",
                                   "}",
                               }));
    EXPECT_EQ(write_json(Json::object()), "{}");
    EXPECT_EQ(write_json(Json::array()), "[]");
}

TEST(JsonWriter, NumbersKeepTheirKindInShortestForm)
{
    // A decimal point or an exponent marks a floating-point value, so 100.0 and 100 stay apart.
    // Plain digits hold for 0.0001 and 1234567890123456.0, while 1e-05 and 1e+16 take an exponent.
    // The largest unsigned integer would be rounded if it passed through a double.
    const struct {
        Json value;
        const char* text;
    } cases[] = {
        {Json(100.0), "100.0"},
        {Json(100), "100"},
        {Json(-7), "-7"},
        {Json(0.0), "0.0"},
        {Json(-0.0), "-0.0"},
        {Json(0.1), "0.1"},
        {Json(1e-05), "1e-05"},
        {Json(0.0001), "0.0001"},
        {Json(1e16), "1e+16"},
        {Json(1234567890123456.0), "1234567890123456.0"},
        {Json(-48429.74928), "-48429.74928"},
        {Json(2.675), "2.675"},
        {Json(1.0 / 3.0), "0.3333333333333333"},
        {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write_json(c.value), c.text) << c.text;
}

TEST(JsonWriter, TextEscapesOnlyWhatJsonRequires)
{
    EXPECT_EQ(write_json(Json("Öffnungen – Maß 5×€ 😀")), "\"Öffnungen – Maß 5×€ 😀\"");
    EXPECT_EQ(write_json(Json("a\"b\\c/d")), "\"a\\\"b\\\\c/d\"");
    EXPECT_EQ(write_json(Json(std::string("\n\r\t\b\f\x01\x1f\x7f", 8))), "\"\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\"");
    // Without the length 3 the string would end at the zero byte and the escape would go untested.
    EXPECT_EQ(write_json(Json(std::string("a\0b", 3))), "\"a\\u0000b\"");
    Json keyed = Json::object();
    keyed["Größe \"x\""] = 1;
    EXPECT_EQ(write_json(keyed), lines({"{", "  \"Größe \\\"x\\\"\": 1", "}"}));
}

TEST(JsonWriter, ValuesThatCannotBeWrittenAreErrorsNamingTheMember)
{
    Json doc = Json::object();
    // Only dist_m is NaN, so the message must lead past the valid dist_px to the right member.
    doc["measurements"] = Json::array({Json::object({{"dist_px", 1.0}, {"dist_m", std::nan("")}})});
    try {
        write_json(doc);
        FAIL() << "NaN was written";
    } catch (const WriteError& e) {
        EXPECT_NE(std::string(e.what()).find("\"measurements\"[0].\"dist_m\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(write_json(Json(std::numeric_limits<double>::infinity())), WriteError);
    EXPECT_THROW(write_json(Json::array({1.0, -std::numeric_limits<double>::infinity()})), WriteError);
    // Bytes that are not UTF-8: a stray continuation byte, a truncated
    // sequence, an overlong form and an encoded surrogate.
    for (const char* bad : {"a\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_THROW(write_json(Json(std::string(bad))), WriteError) << bad;
}

TEST(JsonWriter, TextReadsBackToTheSameValueUnderAGermanLocale)
{
    // setlocale gives null where this locale is not installed; the round trip then runs under the
    // current one.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    Json doc = Json::object();
    doc["values"] = Json::array();
    double x = 1.0;
    // x passes 1e27 by the end and every other value is a negative reciprocal, so plain and
    // exponent forms both occur.
    for (int i = 0; i < 200; ++i) {
        x = x * 1.37 + 0.011 * i;
        doc["values"].push_back(i % 2 ? x : -1.0 / x);
    }
    doc["int"] = 12345;
    doc["text"] = "Straße";
    const std::string text = write_json(doc);
    EXPECT_EQ(Json::parse(text), doc);
    // No text here contains a comma, so each one must separate values and stand before a line end;
    // a decimal comma would have a digit next.
    for (std::size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 1))
        EXPECT_EQ(text.compare(at + 1, std::string(TEXT_LINE_END).size(), TEXT_LINE_END), 0)
            << "decimal comma at " << at;
    // The locale belongs to the whole process and would carry over into later tests.
    if (german)
        std::setlocale(LC_ALL, "C");
}
