// The simulated network's settings from the environment.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include "engine/core/portable/Charconv.h"

#include "engine/core/Log.h"
#include "sdk/simulated/SimulatedAdNetwork.h"

namespace sdk {

namespace {

// The whole of `text` as a number, or nothing.
template <class T>
std::optional<T> Whole(std::string_view text) {
    // Parsing must use up the whole text: "1500" is accepted, while "1500ms" stops early and gives
    // nothing, as do an empty text and a number too large for T.
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Applies variable `name` through `take`, which returns false for a value it
// cannot use; `wanted` describes a usable one.
template <class T, class Take>
void FromVariable(const char* name, const char* wanted, const std::string& fallback, Take take) {
    const char* raw = std::getenv(name);
    // A variable set to an empty text counts as unset and is passed over without a log line.
    if (!raw || !*raw) return;
    std::optional<T> value = Whole<T>(raw);
    // `take` both checks and stores, so a refused value has to leave the setting untouched.
    if (value && take(*value)) return;
    engine::Log::Write(std::string(name) + "=\"" + raw + "\" is not " + wanted + "; using " + fallback + ".");
}

std::string Shown(double value) {
    std::string s = std::to_string(value);
    // Trailing zeros go first, then a bare point: 0.25 goes from "0.250000" to "0.25", and 10 from
    // "10.000000" through "10." to "10". The point keeps the zeros of whole numbers from being
    // trimmed.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

SimulatedAdNetwork::Config SimulatedAdNetwork::Config::FromEnvironment() {
    Config c;
    FromVariable<long long>("SLOWMO_AD_DELAY_MS", "a whole number of milliseconds from 0 to 3600000",
                            std::to_string(std::llround(c.loadDelaySeconds * 1000)), [&](long long ms) {
                                if (ms < 0 || ms > kMaxLoadDelaySeconds * 1000) return false;
                                c.loadDelaySeconds = double(ms) / 1000;
                                return true;
                            });
    FromVariable<double>("SLOWMO_AD_FILL_RATE", "a number from 0 to 1", Shown(c.fillRate), [&](double rate) {
        // Written as a positive range test so that NaN, which fails both comparisons, is refused.
        if (!(rate >= 0 && rate <= 1)) return false;
        c.fillRate = rate;
        return true;
    });
    FromVariable<double>("SLOWMO_AD_REWARD_AMOUNT", "a finite number", Shown(c.reward.amount), [&](double amount) {
        // The parser accepts texts such as "inf" and "nan", so these are turned away here.
        if (!std::isfinite(amount)) return false;
        c.reward.amount = amount;
        return true;
    });
    return c;
}

}  // namespace sdk
