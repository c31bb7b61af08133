#pragma once
// Reading and writing the values of the project file: numbers keep their kind
// (integer or double), points are [x, y] arrays. A value of the wrong kind
// raises FormatError with a description that names the offending member.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/number.h"

namespace trevanox {

using Json = nlohmann::ordered_json;

// A project file or drawing that cannot be read as it stands.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Json to_json(Num value);
Json to_json(const Point& point);
Json to_json(const PointList& points);

// The largest magnitude of a coordinate in pixels that a file may hold: far
// beyond any image, small enough that every value derived from it (squares,
// single-precision corners, sizes in millimetres) stays finite.
inline constexpr double MAX_COORDINATE = 1e9;

// The largest magnitude of an angle in degrees that a file may hold: many
// turns, and still exact to far below a thousandth of a degree.
inline constexpr double MAX_ANGLE_DEGREES = 1e6;

// `what` names the value in the error text, e.g. "\"reference_points_px\"".
// Coordinates (points included) must lie within ±MAX_COORDINATE, angles
// within ±MAX_ANGLE_DEGREES.
Num num_from_json(const Json& value, const std::string& what);
Num coordinate_from_json(const Json& value, const std::string& what);
Num angle_from_json(const Json& value, const std::string& what);
Point point_from_json(const Json& value, const std::string& what);
PointList points_from_json(const Json& value, const std::string& what);
std::string string_from_json(const Json& value, const std::string& what);
bool bool_from_json(const Json& value, const std::string& what);

// Member `key` of object `object`, or `fallback` when the key is missing.
Num num_member(const Json& object, const char* key, Num fallback);
Num coordinate_member(const Json& object, const char* key, Num fallback);
Num angle_member(const Json& object, const char* key, Num fallback);
std::string string_member(const Json& object, const char* key, const std::string& fallback);
bool bool_member(const Json& object, const char* key, bool fallback);

// The JSON type name used in error texts ("Text", "Zahl", "Liste" ...).
std::string json_kind_name(const Json& value);

}  // namespace trevanox
