#pragma once
// A coordinate or measure that remembers whether it is a whole number from a
// click (written "100" to the project file) or a computed value (written
// "100.0"). Arithmetic happens in doubles through the implicit conversion;
// only copying and whole-step moves keep the integral kind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace trevanox {

// Whole numbers up to this size are exact in a double; an integer beyond it
// is never held as one (it would change or, written out, wrap).
inline constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

class Num {
public:
    constexpr Num() = default;  // the integer 0
    // An integer beyond the exact range becomes the nearest double.
    template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
    constexpr Num(I value) : value_(static_cast<double>(value)), integral_(exact_whole(value_)) {}
    constexpr Num(double value) : value_(value), integral_(false) {}

    // A whole number held as an integer when `value` has no fraction and lies
    // in the exact range.
    static Num whole_if_integral(double value)
    {
        Num n(value);
        n.integral_ = std::isfinite(value) && value == std::trunc(value) && exact_whole(value);
        return n;
    }

    static constexpr bool exact_whole(double value) { return value >= -kMaxExactInteger && value <= kMaxExactInteger; }

    constexpr operator double() const { return value_; }
    constexpr double value() const { return value_; }
    constexpr bool is_integer() const { return integral_; }

    // Sum that stays an integer when both parts are integers (arrow-key moves).
    friend constexpr Num shifted(Num a, Num b)
    {
        Num r(a.value_ + b.value_);
        r.integral_ = a.integral_ && b.integral_ && exact_whole(r.value_);
        return r;
    }

    friend constexpr bool same_kind_and_value(Num a, Num b)
    {
        return a.integral_ == b.integral_ && a.value_ == b.value_;
    }

private:
    double value_ = 0.0;
    bool integral_ = true;
};

// Image point [x, y]; x to the right, y downwards.
struct Point {
    Num x;
    Num y;
};

using PointList = std::vector<Point>;

// Whether two lists hold the same points, value for value.
inline bool same_points(const PointList& a, const PointList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Point& p, const Point& q) {
        return double(p.x) == double(q.x) && double(p.y) == double(q.y);
    });
}

inline double distance(const Point& a, const Point& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace trevanox
