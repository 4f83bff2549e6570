/*
 * Measures nesting by running the JSON parser in event mode, so no value is ever built. Opening
 * brackets raise a count and closing ones lower it. The first level past the limit sets a flag and
 * ends the parse, and that flag alone is the answer.
 */
#include "engine/core/JsonDepth.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Counts levels as the parser meets them; returning false stops the parse.
class DepthCounter : public nlohmann::json_sax<json> {
public:
    explicit DepthCounter(int limit) : limit_(limit) {}
    bool tooDeep = false;

    bool start_object(std::size_t) override { return Enter(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_object() override { return Leave(); }
    bool end_array() override { return Leave(); }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool Enter() {
        // A depth equal to the limit still passes: with limit 2, "[[[" counts 1, 2, 3 and stops at
        // the third bracket.
        if (++depth_ <= limit_) return true;
        tooDeep = true;
        return false;
    }
    bool Leave() {
        --depth_;
        return true;
    }
    int limit_;
    int depth_ = 0;
};

}  // namespace

bool JsonNestsTooDeep(std::string_view text, int limit) {
    DepthCounter counter(limit);
    // The result is ignored because it is false for malformed text as well as for deep text.
    json::sax_parse(text.begin(), text.end(), &counter);
    return counter.tooDeep;
}

}  // namespace engine
