// Number <-> text conversions: those of the classic desktop runtime, reproduced exactly (the design
// sheet, the box texts the engine writes back and every printed label are built from them, so they
// must agree with the classic program to the last character), and the plain forms every file and
// listing of this program writes and reads. None of them depends on the process locale: a number
// is written with "." whatever LC_NUMERIC says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessavar {

// Leading-number parse of a text: blanks, tabs and line feeds are skipped wherever they stand;
// sign, digits, one decimal point, an exponent introduced by E or D (either case, counted only when a
// digit follows); &H / &O prefixes read a non-negative hexadecimal / octal whole number. Any other
// character ends the number; empty or non-numeric text gives 0. nullopt when the value overflows
// the 64-bit range (the caller's statement then fails).
std::optional<double> ValOf(std::string_view text);

// Real to 16-bit signed integer, halves to the even neighbour; nullopt outside -32768..32767
// (or for a non-finite value).
std::optional<int16_t> RoundHalfEven(double x);

// Default text of a 32-bit real: %.7G of the exact value, "0." before fractions, exponent as E-05/E+07.
std::string TextOf32(float x);
// The same for a 64-bit real with 15 significant digits.
std::string TextOf64(double x);
// The same texts appended to out (a label composed in place).
void AppendTextOf32(std::string& out, float x);
void AppendTextOf64(std::string& out, double x);

// Fixed pattern "0.0" … "0.00000" or "00": rounds the exact value at the last shown digit, ties away
// from zero; a negative value that rounds to zero keeps its minus ("-0.00"); negative zero gives "0.00".
std::string Fmt(double x, std::string_view pattern);

// Direct form of a number: sign place (blank or "-"), the default text of the magnitude, one blank.
std::string Num(float x);
std::string Num(int16_t x);

// n blanks.
std::string Blanks(int n);

// printf's %.<digits>g of v in the C locale ("nan", "inf" as printf writes them).
std::string GeneralNumber(double v, int digits);
// %.9g: enough digits to give back every 32-bit real exactly; the form of every number in the dump,
// CSV files, calibration factors, rule limits and chart data.
std::string G9(double v);
// printf's %.<decimals>f of v in the C locale.
std::string FixedNumber(double v, int decimals);

// A whole text as one finite number in the C locale's decimal form: an optional sign ("+" or "-"),
// digits with at most one ".", an optional exponent; nothing before or after it (no blanks, no
// "," as decimal point, no hexadecimal, no "inf" or "nan"). nullopt otherwise, also when the value
// is beyond the double range.
std::optional<double> ParseStrictNumber(std::string_view text);

}  // namespace tessavar
