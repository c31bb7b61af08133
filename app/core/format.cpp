/*
 * Turns doubles into text and back through std::to_chars and std::from_chars. round_to goes
 * through the text of fixed, so a rounded value and its printed form agree, while shortest takes
 * the digits from to_chars and lays them out itself. Non-finite values are caught before any
 * digits are made, and fixed and shortest spell them differently.
 */
#include "core/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace trevanox {

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // The largest double has 309 digits before the point, so the buffer leaves room for at least
    // 89 decimals; text that does not fit becomes "0".
    if (ec != std::errc())
        return "0";
    return std::string(buf, end);
}

double round_to(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // Scaling by a power of ten would round twice: 2.675 * 100 gives exactly 267.5, though the
    // double lies just below 2.675.
    const std::string text = fixed(value, decimals);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string shortest(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";

    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    (void)ec;
    std::string sci(buf, end);  // e.g. "-1.2345e+02"
    const auto epos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + epos + 1);
    std::string mantissa = sci.substr(0, epos);
    std::string sign;
    if (mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    const int n = static_cast<int>(digits.size());
    const int point = exponent + 1;  // position of the decimal point within digits

    // 0.00012 has digits "12" and point -3, giving "0." + "000" + "12"; 1500 has digits "15" and
    // point 4, giving "15" + "00" + ".0". With point -4, 1e-05 takes the exponent form.
    if (point > -4 && point <= 16) {
        std::string out;
        if (point <= 0) {
            out = "0." + std::string(-point, '0') + digits;
        } else if (point >= n) {
            out = digits + std::string(point - n, '0') + ".0";
        } else {
            out = digits.substr(0, point) + "." + digits.substr(point);
        }
        return sign + out;
    }
    std::string out = digits.substr(0, 1);
    if (n > 1)
        out += "." + digits.substr(1);
    const int e = exponent;
    char ebuf[16];
    auto [eend, eec] = std::to_chars(ebuf, ebuf + sizeof ebuf, e < 0 ? -e : e);
    (void)eec;
    std::string etext(ebuf, eend);
    if (etext.size() < 2)
        etext = "0" + etext;
    return sign + out + "e" + (e < 0 ? "-" : "+") + etext;
}

bool parse_double(const std::string& text, double& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars does not accept a leading plus.
    if (first != last && *first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // Text left over also fails, but `out` has been set by then: "1.5mm" stores 1.5 and returns
    // false.
    return ec == std::errc() && ptr == last;
}

std::string minus_sign(std::string text)
{
    if (!text.empty() && text[0] == '-')
        text.replace(0, 1, "\u2212");
    return text;
}

}  // namespace trevanox
