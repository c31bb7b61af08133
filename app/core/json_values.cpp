/*
 * Converts numbers, points and point lists to JSON and reads them back with checks. Reading is
 * layered: a list reads each entry as a point, a point reads two coordinates, and a coordinate is
 * a number within a fixed range. The `_member` functions look up a key and hand a value they find
 * to the same readers, with the quoted key as its description. That description, `what`, is passed
 * down unchanged and starts the message of the FormatError that ends the read at the first bad
 * value.
 */
#include "core/json_values.h"

#include <cmath>

#include "core/format.h"

namespace trevanox {

Json to_json(Num value)
{
    // A whole number is stored as a JSON integer, so 3 is written as 3 and not as 3.0.
    if (value.is_integer())
        return Json(static_cast<std::int64_t>(value.value()));
    return Json(value.value());
}

Json to_json(const Point& point)
{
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
        return "Objekt";
    case Json::value_t::array:
        return "Liste";
    case Json::value_t::string:
        return "Text";
    case Json::value_t::boolean:
        return "Wahrheitswert";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "Zahl";
    default:
        return "unbekannter Wert";
    }
}

namespace {

// Being noreturn, this lets num_from_json end its default case without a return value.
[[noreturn]] void wrong_kind(const Json& value, const std::string& what, const char* expected)
{
    throw FormatError(what + ": " + expected + " erwartet, " + json_kind_name(value) + " gefunden");
}

}  // namespace

Num num_from_json(const Json& value, const std::string& what)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return Num(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const std::uint64_t u = value.get<std::uint64_t>();
        // Up to INT64_MAX the value fits the signed type exactly; a larger one would wrap to a
        // negative number, so it goes through double below and may be rounded.
        if (u <= static_cast<std::uint64_t>(INT64_MAX))
            return Num(static_cast<std::int64_t>(u));
        return Num::whole_if_integral(static_cast<double>(u));
    }
    case Json::value_t::number_float:
        return Num(value.get<double>());
    default:
        wrong_kind(value, what, "Zahl");
    }
}

Num coordinate_from_json(const Json& value, const std::string& what)
{
    const Num n = num_from_json(value, what);
    // The limit itself is still accepted, on either side of zero.
    if (std::fabs(n.value()) > MAX_COORDINATE)
        throw FormatError(what + ": Koordinate " + shortest(n.value()) + " liegt außerhalb von ±" +
                          shortest(MAX_COORDINATE) + " Pixeln");
    return n;
}

Point point_from_json(const Json& value, const std::string& what)
{
    if (!value.is_array())
        wrong_kind(value, what, "Punkt [x, y]");
    // Further entries are ignored: [1, 2, 3] reads as the point (1, 2), while [1] is refused.
    if (value.size() < 2)
        throw FormatError(what + ": Punkt [x, y] mit zwei Zahlen erwartet, " + std::to_string(value.size()) +
                          " Werte gefunden");
    return Point{coordinate_from_json(value[0], what), coordinate_from_json(value[1], what)};
}

PointList points_from_json(const Json& value, const std::string& what)
{
    if (!value.is_array())
        wrong_kind(value, what, "Liste von Punkten");
    PointList points;
    points.reserve(value.size());
    for (const Json& p : value)
        points.push_back(point_from_json(p, what));
    return points;
}

std::string string_from_json(const Json& value, const std::string& what)
{
    if (!value.is_string())
        wrong_kind(value, what, "Text");
    return value.get<std::string>();
}

bool bool_from_json(const Json& value, const std::string& what)
{
    if (!value.is_boolean())
        wrong_kind(value, what, "Wahrheitswert");
    return value.get<bool>();
}

Num num_member(const Json& object, const char* key, Num fallback)
{
    // The fallback stands in for a missing key only. A key that is present with the wrong kind of
    // value, null included, throws.
    const auto it = object.find(key);
    return it == object.end() ? fallback : num_from_json(*it, std::string("\"") + key + "\"");
}

Num coordinate_member(const Json& object, const char* key, Num fallback)
{
    const auto it = object.find(key);
    // The fallback is returned as it is, without the range check that a stored value passes.
    return it == object.end() ? fallback : coordinate_from_json(*it, std::string("\"") + key + "\"");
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
