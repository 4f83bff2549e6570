// The browser's stand-ins for the floating-point std::to_chars and
// std::from_chars, held against the real ones: every text reads back as the
// same bits, and it is as short but for very few values (then a digit or two
// longer); the quick reader reads what from_chars reads, or leaves the text to it.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/portable/FloatText.h"

namespace {

template <class T>
std::string Portable(T v) {
    char text[64];
    return std::string(text, engine::portable::ShortestText(text, text + sizeof text, v));
}

template <class T>
std::string Standard(T v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

template <class T>
T Read(const std::string& s) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(s.c_str(), nullptr);
    else
        return std::strtod(s.c_str(), nullptr);
}

// Returns how many of the values' texts are longer than the standard's.
// (Same length may still differ: the standard writes a big float's plain
// form with its exact digits, 3650254080 where this writes 3650254000.)
template <class T, class Bits>
int Compare(const std::vector<T>& values) {
    int longer = 0;
    for (T v : values) {
        std::string p = Portable(v), s = Standard(v);
        EXPECT_EQ(std::bit_cast<Bits>(Read<T>(p)), std::bit_cast<Bits>(v)) << p << " for " << s;
        if (p.size() > s.size()) {
            ++longer;
            EXPECT_LE(p.size(), s.size() + 2) << p << " for " << s;
        }
    }
    return longer;
}

TEST(FloatText, ShortestTextIsWhatToCharsWrites) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {100, "100"},
        {1e21, "1e+21"},
        {123456789012, "123456789012"},
        {0.0001, "1e-04"},
        {0.001, "0.001"},
        {1.0 / 60, "0.016666666666666666"},
        {-0.0, "-0"},
        {0, "0"},
        {1e-300, "1e-300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(Portable(c.value), c.text) << c.text;
    EXPECT_EQ(Portable(0.7071068f), "0.7071068");
    EXPECT_EQ(Portable(-1.0f), "-1");
    EXPECT_EQ(Portable(std::numeric_limits<float>::max()), Standard(std::numeric_limits<float>::max()));
    char small[3];
    EXPECT_EQ(engine::portable::ShortestText(small, small + sizeof small, 0.125), 0u) << "too long for its room";

    std::mt19937_64 random(7);
    std::vector<double> doubles;
    std::vector<float> floats;
    for (int i = 0; i < 20000; ++i) {
        // Any bits (finite), and the sizes the game writes: stick values, frame times.
        double d = std::bit_cast<double>(random());
        if (std::isfinite(d)) doubles.push_back(d);
        float f = std::bit_cast<float>(uint32_t(random()));
        if (std::isfinite(f)) floats.push_back(f);
        doubles.push_back(std::uniform_real_distribution<double>(0, 0.1)(random));
        floats.push_back(std::uniform_real_distribution<float>(-1, 1)(random));
    }
    EXPECT_LE((Compare<double, uint64_t>(doubles)), int(doubles.size() / 100));
    EXPECT_LE((Compare<float, uint32_t>(floats)), int(floats.size() / 100));
}

TEST(FloatText, QuickReadReadsWhatFromCharsReadsOrLeavesItToIt) {
    struct Case {
        const char* text;
        bool quick;
        size_t used;  // characters read
    } cases[] = {
        {"1", true, 1},    {"-2.5", true, 4},  {".5", true, 2},    {"0.016666666666667", true, 17},
        {"1e22", true, 4}, {"1e-22", true, 5}, {"-0", true, 2},    {"0x1", true, 1},
        {"7,", true, 1},   {"1.5e", false, 0}, {"1e23", false, 0}, {"1234567890123456", false, 0},
        {"-", false, 0},   {".", false, 0},    {"inf", false, 0},  {"0.0166666666666666666", false, 0},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        double quick = 12345;
        const char* stop = engine::portable::QuickRead(text.data(), text.data() + text.size(), quick);
        EXPECT_EQ(stop != nullptr, c.quick) << c.text;
        if (!stop) {
            EXPECT_EQ(quick, 12345) << c.text << ": left as it was";
            continue;
        }
        double real = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        EXPECT_EQ(error, std::errc()) << c.text;
        EXPECT_EQ(std::bit_cast<uint64_t>(quick), std::bit_cast<uint64_t>(real)) << c.text;
        EXPECT_EQ(size_t(stop - text.data()), c.used) << c.text;
        EXPECT_EQ(stop, end) << c.text;
    }
    // What the game writes (stick values, times) and reads back.
    std::mt19937_64 random(3);
    int quick = 0;
    for (int i = 0; i < 20000; ++i) {
        double v = i % 2 ? double(std::uniform_real_distribution<float>(-1, 1)(random))
                         : std::uniform_real_distribution<double>(-100, 100)(random);
        std::string text = i % 2 ? Portable(float(v)) : Portable(v);
        double read = 0;
        if (!engine::portable::QuickRead(text.data(), text.data() + text.size(), read)) continue;
        ++quick;
        EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(std::strtod(text.c_str(), nullptr))) << text;
    }
    EXPECT_GT(quick, 10000) << "a float's text is read quickly";
}

}  // namespace
