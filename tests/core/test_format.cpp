/*
 * Pins how numbers turn into text and back, and how Num keeps track of its kind. The formatting
 * cases cover rounding of the stored binary value, the shortest text that reads back, and
 * independence from the C locale. The Num cases follow the integer flag through copies, shifted
 * and Point.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/format.h"
#include "core/number.h"

using namespace trevanox;

TEST(Format, FixedRoundsTheBinaryValue)
{
    // 2.675 is stored slightly below its decimal value and gives 2.67; 0.125 is an exact tie and
    // goes to the even digit, 0.12.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.675, 2, "2.67"}, {1.5, 2, "1.50"}, {0.125, 2, "0.12"}, {2.5, 0, "2"},
        {95.0, 0, "95"},    {-0.001, 2, "-0.00"}, {1234.5678, 3, "1234.568"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value;
}

TEST(Format, RoundToHalfEvenOfBinaryDouble)
{
    EXPECT_EQ(round_to(2.675, 2), 2.67);
    EXPECT_EQ(round_to(0.125, 2), 0.12);
    EXPECT_EQ(round_to(2.5, 0), 2.0);
    EXPECT_EQ(round_to(250.0, 2), 250.0);
}

TEST(Format, ShortestReadsBackAndShowsItsKind)
{
    // Exponents start at 1e16 and below 0.0001; whole values in between keep a trailing .0.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100.0, "100.0"},        {0.1, "0.1"},          {-48429.74928, "-48429.74928"},
        {1e16, "1e+16"},         {1e15, "1000000000000000.0"}, {0.0001, "0.0001"},
        {0.00001, "1e-05"},      {1.5e-7, "1.5e-07"},   {0.0, "0.0"},
        {123456.789, "123456.789"}, {2.5e20, "2.5e+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortest(c.value), c.text);
}

TEST(Format, IndependentOfTheCLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The string is copied because a later setlocale call may overwrite the returned buffer.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 not generated";
    EXPECT_EQ(fixed(1.5, 2), "1.50");
    EXPECT_EQ(shortest(1.5), "1.5");
    double parsed = 0;
    EXPECT_TRUE(parse_double("1.5", parsed));
    EXPECT_EQ(parsed, 1.5);
    // The locale is process-wide, so it is put back for later tests; the checks above are EXPECTs,
    // which do not return early.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Num, KeepsItsKindThroughCopiesAndWholeSteps)
{
    Num click = 100;
    Num computed = 100.0;
    EXPECT_TRUE(click.is_integer());
    EXPECT_FALSE(computed.is_integer());
    EXPECT_TRUE(shifted(click, Num(-10)).is_integer());
    EXPECT_FALSE(shifted(click, Num(0.5)).is_integer());
    EXPECT_DOUBLE_EQ(shifted(click, Num(-10)), 90.0);
    Point p{click, computed};
    Point q = p;
    EXPECT_TRUE(q.x.is_integer());
    EXPECT_FALSE(q.y.is_integer());
    EXPECT_DOUBLE_EQ(distance(Point{0, 0}, Point{3, 4}), 5.0);
}
