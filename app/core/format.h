#pragma once
// Locale-independent number text. Once a QApplication runs under a German
// locale, printf("%.2f") writes "1,50"; everything the program writes or
// shows goes through these functions instead.

#include <string>

namespace trevanox {

// Fixed-point text with `decimals` places, correctly rounded from the binary
// double (the "{x:.2f}" style): fixed(2.675, 2) == "2.67", fixed(0.95*100, 0) == "95".
std::string fixed(double value, int decimals);

// The double nearest to `value` rounded to `decimals` places of its binary
// value, ties to even: round_to(2.675, 2) == 2.67, round_to(0.125, 2) == 0.12.
double round_to(double value, int decimals);

// Shortest text that reads back to the same double, always with a decimal
// point or an exponent: 100.0, 0.1, 1e-05, 1e+16 (the layout of Python's repr).
std::string shortest(double value);

// The text with a leading hyphen-minus made the typographic minus sign
// (U+2212) for what the user reads: "−0.18".
std::string minus_sign(std::string text);

// Parses a decimal number with '.' as separator, whatever the locale.
// Returns false when the whole text is not a number.
bool parse_double(const std::string& text, double& out);

}  // namespace trevanox
