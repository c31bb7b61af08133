/*
 * Converts between the program's numbers, points, strings and flags and their JSON form. The
 * readers build on each other: a point list reads points, a point reads two coordinates, and
 * coordinates and angles read a plain number before checking its range. The member functions look
 * up a key and pass its value to the matching reader, with the quoted key as the name for error
 * texts. A value that doesn't fit throws FormatError, so no partly read result reaches the caller.
 */
#include "core/io/json_values.h"

#include <cmath>

#include "core/format.h"
#include "core/text.h"

namespace trevanox {

Json to_json(Num value)
{
    // Both conditions guard the cast, since converting a double outside the int64 range is
    // undefined. A Num that isn't marked as an integer goes out as a double even if its value is
    // whole.
    if (value.is_integer() && Num::exact_whole(value.value()))
        return Json(static_cast<std::int64_t>(value.value()));
    return Json(value.value());
}

Json to_json(const Point& point)
{
    // The order x, y is the one point_from_json reads back. Each coordinate keeps its own kind, so
    // an integer x may stand beside a double y.
    Json array = Json::array();
    array.push_back(to_json(point.x));
    array.push_back(to_json(point.y));
    return array;
}

Json to_json(const PointList& points)
{
    Json array = Json::array();
    for (const Point& p : points)
        array.push_back(to_json(p));
    return array;
}

std::string json_kind_name(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return CoreText::str(CoreText::tr("Objekt"));
    case Json::value_t::array:
        return CoreText::str(CoreText::tr("Liste"));
    case Json::value_t::string:
        return CoreText::str(CoreText::tr("Text"));
    case Json::value_t::boolean:
        return CoreText::str(CoreText::tr("Wahrheitswert"));
    // The three number kinds share one name, because the readers accept each of them wherever a
    // number is expected.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return CoreText::str(CoreText::tr("Zahl"));
    default:
        return CoreText::str(CoreText::tr("unbekannter Wert"));
    }
}

namespace {

// Being noreturn, this may end a branch of a function that must return a value, as in
// num_from_json. The callers only mark `expected` for translation; the lookup happens here, so it
// must be a literal wrapped in QT_TRANSLATE_NOOP.
[[noreturn]] void wrong_kind(const Json& value, const std::string& what, const char* expected)
{
    throw FormatError(CoreText::str(CoreText::tr("%1: %2 erwartet, %3 gefunden")
                                      .arg(CoreText::q(what), CoreText::tr(expected), CoreText::q(json_kind_name(value)))));
}

}  // namespace

namespace {

// An integer of the file as a number: inside the exact range an integer;
// beyond it a double when the double holds exactly the same value;
// otherwise refused, since keeping it would change it.
Num whole_number(bool negative, std::uint64_t magnitude, const std::string& what)
{
    // A double has 53 significant bits, so larger integers may be rounded: 9007199254740993 (2^53
    // + 1) becomes 9007199254740992 and is refused, while 2^53 + 2 converts back unchanged and
    // passes. The comparison with 2^64 must come before the cast back, which would be undefined
    // for that value.
    const double d = static_cast<double>(magnitude);
    // 2^64 (a rounded-up magnitude) does not convert back.
    const bool exact = d < 18446744073709551616.0 && static_cast<std::uint64_t>(d) == magnitude;
    if (!exact)
        throw FormatError(CoreText::str(CoreText::tr("%1: die ganze Zahl %2 ist zu groß, um genau erhalten zu werden")
                                            .arg(CoreText::q(what), CoreText::q((negative ? "-" : "") +
                                                                                std::to_string(magnitude)))));
    // The sign is applied only after the test, so one check on the magnitude covers both signs.
    const double signed_value = negative ? -d : d;
    return Num::exact_whole(signed_value) ? Num::whole_if_integral(signed_value) : Num(signed_value);
}

}  // namespace

Num num_from_json(const Json& value, const std::string& what)
{
    switch (value.type()) {
    case Json::value_t::number_integer: {
        const std::int64_t i = value.get<std::int64_t>();
        // Negating in unsigned arithmetic avoids the overflow that -i has for the smallest int64.
        // For -5 the cast gives 2^64 - 5, and 0 minus that wraps to 5; for the smallest value the
        // result is 2^63.
        const std::uint64_t magnitude = i < 0 ? 0 - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
        return whole_number(i < 0, magnitude, what);
    }
    case Json::value_t::number_unsigned:
        return whole_number(false, value.get<std::uint64_t>(), what);
    // A number written with a point or exponent, such as 2.0, arrives here and doesn't pass
    // through whole_number.
    case Json::value_t::number_float:
        return Num(value.get<double>());
    default:
        wrong_kind(value, what, QT_TRANSLATE_NOOP("CoreText", "Zahl"));
    }
}

Num coordinate_from_json(const Json& value, const std::string& what)
{
    // The kind is checked before the range, so a string is reported as the wrong kind. The limit
    // itself is allowed: 1e9 passes, 1000000001 doesn't.
    const Num n = num_from_json(value, what);
    if (std::fabs(n.value()) > MAX_COORDINATE)
        throw FormatError(CoreText::str(CoreText::tr("%1: Koordinate %2 liegt außerhalb von ±%3 Pixeln")
                                            .arg(CoreText::q(what), CoreText::q(shortest(n.value())),
                                                 CoreText::q(shortest(MAX_COORDINATE)))));
    return n;
}

Num angle_from_json(const Json& value, const std::string& what)
{
    const Num n = num_from_json(value, what);
    // The negated comparison also refuses NaN, for which <= is false.
    if (!(std::fabs(n.value()) <= MAX_ANGLE_DEGREES))
        throw FormatError(CoreText::str(CoreText::tr("%1: Winkel %2 liegt außerhalb von ±%3 Grad")
                                            .arg(CoreText::q(what), CoreText::q(shortest(n.value())),
                                                 CoreText::q(shortest(MAX_ANGLE_DEGREES)))));
    return n;
}

Point point_from_json(const Json& value, const std::string& what)
{
    if (!value.is_array())
        wrong_kind(value, what, QT_TRANSLATE_NOOP("CoreText", "Punkt [x, y]"));
    // Elements after the second are ignored: [1, 2, 3] reads as the point (1, 2).
    if (value.size() < 2)
        throw FormatError(CoreText::str(CoreText::tr("%1: Punkt [x, y] mit zwei Zahlen erwartet, %2 Werte gefunden")
                                            .arg(CoreText::q(what), QString::number(value.size()))));
    // Braced initialisation evaluates from left to right, so when both coordinates are bad the
    // error is about x.
    return Point{coordinate_from_json(value[0], what), coordinate_from_json(value[1], what)};
}

PointList points_from_json(const Json& value, const std::string& what)
{
    if (!value.is_array())
        wrong_kind(value, what, QT_TRANSLATE_NOOP("CoreText", "Liste von Punkten"));
    // An empty array gives an empty list. Each point is read under the name of the whole list, so
    // an error doesn't tell which index failed.
    PointList points;
    points.reserve(value.size());
    for (const Json& p : value)
        points.push_back(point_from_json(p, what));
    return points;
}

std::string string_from_json(const Json& value, const std::string& what)
{
    if (!value.is_string())
        wrong_kind(value, what, QT_TRANSLATE_NOOP("CoreText", "Text"));
    return value.get<std::string>();
}

bool bool_from_json(const Json& value, const std::string& what)
{
    if (!value.is_boolean())
        wrong_kind(value, what, QT_TRANSLATE_NOOP("CoreText", "Wahrheitswert"));
    return value.get<bool>();
}

// The fallback stands in for a missing key only. A key that is present with null goes to
// num_from_json and throws.
Num num_member(const Json& object, const char* key, Num fallback)
{
    const auto it = object.find(key);
    return it == object.end() ? fallback : num_from_json(*it, std::string("\"") + key + "\"");
}

// Only a value from the file is range-checked; the fallback is returned as given, so the caller
// must pass one within the limits. The same holds for angle_member.
Num coordinate_member(const Json& object, const char* key, Num fallback)
{
    const auto it = object.find(key);
    return it == object.end() ? fallback : coordinate_from_json(*it, std::string("\"") + key + "\"");
}

Num angle_member(const Json& object, const char* key, Num fallback)
{
    const auto it = object.find(key);
    return it == object.end() ? fallback : angle_from_json(*it, std::string("\"") + key + "\"");
}

std::string string_member(const Json& object, const char* key, const std::string& fallback)
{
    const auto it = object.find(key);
    return it == object.end() ? fallback : string_from_json(*it, std::string("\"") + key + "\"");
}

bool bool_member(const Json& object, const char* key, bool fallback)
{
    const auto it = object.find(key);
    return it == object.end() ? fallback : bool_from_json(*it, std::string("\"") + key + "\"");
}

}  // namespace trevanox
