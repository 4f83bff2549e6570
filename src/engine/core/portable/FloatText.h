#pragma once
// Floats to text and back without the C library's printf and strtod, whose
// long double arithmetic is slow in WebAssembly: the stand-ins for the
// floating-point std::to_chars and std::from_chars where the standard
// library lacks them (portable/Charconv.h). Built everywhere, so that the
// desktop's tests hold them against the real ones.
#include <cstddef>

namespace engine::portable {

// The shortest text that reads back as the same value (but for very few
// values, one a digit or two longer), formatted as std::to_chars writes it:
// plain or with an exponent, whichever is shorter. Its length, or 0 when it
// does not fit in [first, last).
size_t ShortestText(char* first, char* last, double value);
size_t ShortestText(char* first, char* last, float value);

// Reads a decimal at `first` ([-]digits[.digits][e[+-]digits]) when that
// can be done exactly with one multiplication or division of doubles (15
// significant digits at most, a power of ten up to 22): where it stops, or
// null when the text needs the full reader.
const char* QuickRead(const char* first, const char* last, double& value);

}  // namespace engine::portable
