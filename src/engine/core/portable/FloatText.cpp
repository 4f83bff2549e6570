#include "engine/core/portable/FloatText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::portable {

namespace {

// The longest text Format writes: a sign, 17 digits, a point, "e-" and
// three exponent digits.
constexpr size_t kLongestText = 32;

// Digits d1..dn times 10^exponent, as the shorter of plain and exponent
// form (plain on a tie), as std::to_chars chooses, into `out` (room for
// kLongestText). Its length. Nothing allocated: the recorder writes a few
// numbers every frame.
size_t Format(char* out, bool negative, const char* digits, int n, int exponent) {
    int point = n + exponent;  // digits before the decimal point
    int e = point - 1;
    int magnitude = e < 0 ? -e : e;
    // At least two exponent digits, as printf writes them.
    int exponentDigits = magnitude >= 100 ? 3 : 2;
    size_t scientific = size_t(n > 1 ? n + 1 : 1) + 2 + size_t(exponentDigits);
    size_t plain = exponent >= 0 ? size_t(n + exponent) : point > 0 ? size_t(n + 1) : size_t(2 - point + n);
    char* p = out;
    if (negative) *p++ = '-';
    if (scientific < plain) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, size_t(n - 1));
            p += n - 1;
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        if (exponentDigits == 3) *p++ = char('0' + magnitude / 100);
        *p++ = char('0' + magnitude / 10 % 10);
        *p++ = char('0' + magnitude % 10);
    } else if (exponent >= 0) {
        std::memcpy(p, digits, size_t(n));
        p += n;
        std::memset(p, '0', size_t(exponent));
        p += exponent;
    } else if (point > 0) {
        std::memcpy(p, digits, size_t(point));
        p += point;
        *p++ = '.';
        std::memcpy(p, digits + point, size_t(n - point));
        p += n - point;
    } else {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', size_t(-point));
        p += -point;
        std::memcpy(p, digits, size_t(n));
        p += n;
    }
    return size_t(p - out);
}

template <class T>
size_t Shortest(char* first, char* last, T value) {
    char text[kLongestText];
    size_t length;
    if (std::isnan(value)) {
        length = std::signbit(value) ? 4 : 3;
        std::memcpy(text, std::signbit(value) ? "-nan" : "nan", length);
    } else if (std::isinf(value)) {
        length = value < 0 ? 4 : 3;
        std::memcpy(text, value < 0 ? "-inf" : "inf", length);
    } else if (value == 0) {
        length = std::signbit(value) ? 2 : 1;
        std::memcpy(text, std::signbit(value) ? "-0" : "0", length);
    } else {
        // Grisu2: digits that always read back exactly, the shortest such
        // for all but very few values (where one digit more comes out).
        char digits[32];
        int n = 0, exponent = 0;
        nlohmann::detail::dtoa_impl::grisu2(digits, n, exponent, std::abs(value));
        length = Format(text, value < 0, digits, n, exponent);
    }
    if (length > size_t(last - first)) return 0;
    std::memcpy(first, text, length);
    return length;
}

}  // namespace

const char* QuickRead(const char* first, const char* last, double& value) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int digits = 0, exponent = 0;
    bool any = false;
    auto digit = [&](char c) {
        any = true;
        if (mantissa == 0 && c == '0') return;  // leading zeros count for nothing
        mantissa = mantissa * 10 + uint64_t(c - '0');
        ++digits;
    };
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
        if (digits >= 15 && mantissa != 0) return nullptr;
        digit(*p);
    }
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && *p >= '0' && *p <= '9'; ++p) {
            if (digits >= 15 && mantissa != 0) return nullptr;
            digit(*p);
            --exponent;
        }
    }
    if (!any) return nullptr;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        bool down = e != last && *e == '-';
        if (e != last && (*e == '-' || *e == '+')) ++e;
        if (e == last || *e < '0' || *e > '9') return nullptr;
        int written = 0;
        for (; e != last && *e >= '0' && *e <= '9'; ++e) {
            if (written > 1000) return nullptr;
            written = written * 10 + (*e - '0');
        }
        exponent += down ? -written : written;
        p = e;
    }
    if (exponent < -22 || exponent > 22) return nullptr;
    // Both the mantissa (below 2^53) and the power of ten are exact doubles,
    // so one correctly rounded operation gives the correctly rounded value.
    double m = double(mantissa);
    double v = exponent >= 0 ? m * kTens[exponent] : m / kTens[-exponent];
    value = negative ? -v : v;
    return p;
}

size_t ShortestText(char* first, char* last, double value) {
    return Shortest(first, last, value);
}
size_t ShortestText(char* first, char* last, float value) {
    return Shortest(first, last, value);
}

}  // namespace engine::portable
