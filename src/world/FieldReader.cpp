/*
 * Turns one JSON value into the typed value of a declared field. Read picks a branch by the
 * field's kind, checks the JSON type first and the limits after, and stores the result in the
 * FieldSetting. The helpers that can fail report by text: an empty string means success, anything
 * else is the message for the user. Template, picture and layer names are looked up while reading,
 * whereas object paths are only collected for the caller.
 */
#include "world/FieldReader.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "world/WorldSetup.h"

namespace world {

namespace {

using engine::FieldKind;
using nlohmann::json;

std::string Expected(FieldKind kind, const json& value) {
    return std::string("expected ") + engine::FieldKindName(kind) + ", got " + Quote(value);
}

// A list of `min`..`max` numbers, or nothing.
bool Numbers(const json& value, size_t min, size_t max, float* out) {
    // Only as many places of `out` are written as the list has numbers, so the rest keep the
    // caller's defaults. `out` must have room for `max` floats.
    if (!value.is_array() || value.size() < min || value.size() > max) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return false;
        // The range is tested before the conversion, since turning a double beyond float's range
        // into a float is undefined. Such a place stays unwritten, and for vectors UnusableNumbers
        // then refuses the value.
        if (IsGameNumber(value[i])) out[i] = value[i].get<float>();
    }
    return true;
}

// A bound as a message shows it: 1000, 0.5, 1e+06.
std::string Short(double bound) {
    char text[32];
    // %g keeps six significant digits, so a bound of 1234567 shows as 1.23457e+06. Even the
    // longest double, with sign and exponent, fits the buffer.
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

// Why the numbers of a read value cannot be used, or nothing.
std::string UnusableNumbers(const engine::FieldSpec& spec, const json& value) {
    // A single number is wrapped in a list, so that numbers and vectors pass through the same
    // loops.
    auto numbers = value.is_array() ? value : json::array({value});
    for (auto& n : numbers)
        if (!IsGameNumber(n)) return "a number beyond what the game holds (about 3.4e38), got " + Quote(value);
    if (spec.positive)
        for (auto& n : numbers)
            if (!(n.get<double>() > 0)) return "a size must be above 0, got " + Quote(value);
    for (auto& n : numbers) {
        double d = n.get<double>();
        if (d >= spec.least && d <= spec.most) continue;
        std::string what = spec.positive ? "a size must be " : "must be ";
        // The lower end is named only when it can be at fault. With no lower bound, or for a size
        // already known to be above 0, only `most` can have been passed: a size of 250 with least
        // 0 and most 100 gives "a size must be at most 100, got 250".
        if (spec.least == -std::numeric_limits<double>::infinity() || (spec.positive && spec.least <= 0))
            return what + "at most " + Short(spec.most) + ", got " + Quote(value);
        return what + "from " + Short(spec.least) + " to " + Short(spec.most) + ", got " + Quote(value);
    }
    return {};
}

// A float without a fraction counts as whole, so 3.0 passes and 3.5 does not. Size is not judged
// here: 1e300 passes too and is stopped by the range test in Read.
bool IsWholeNumber(const json& value) {
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    double d = value.get<double>();
    return std::floor(d) == d;
}

}  // namespace

bool IsGameNumber(const json& value) {
    if (!value.is_number()) return false;
    double d = value.get<double>();
    return std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max());
}

// The text is the compact JSON form, so strings keep their quotes and a message tells "5" from 5.
// Beyond 60 bytes it is cut and gets three dots, 63 bytes at most.
std::string Quote(const json& value) {
    std::string text = value.dump();
    constexpr size_t kLongest = 60;
    return text.size() > kLongest ? text.substr(0, kLongest) + "..." : text;
}

// All three are kept as references and must outlive the reader.
FieldReader::FieldReader(TemplateLibrary& templates, const PictureCatalog& pictures, LoadProblems& templateProblems)
    : templates_(templates), pictures_(pictures), templateProblems_(templateProblems) {}

// `out` keeps a pointer to `spec`, which must therefore outlive it. Lists and masks append to
// `out.names`, so pass a fresh `out`; after an error it may be partly filled. `paths` is written
// only for objects, components and their lists.
std::string FieldReader::Read(const engine::FieldSpec& spec, const json& value, FieldSetting& out,
                              std::vector<std::string>& paths) {
    out.spec = &spec;
    FieldKind kind = spec.kind;
    switch (kind) {
        case FieldKind::Number:
            if (!value.is_number()) return Expected(kind, value);
            if (auto why = UnusableNumbers(spec, value); !why.empty()) return why;
            out.value = value.get<double>();
            return {};
        case FieldKind::Integer: {
            if (!IsWholeNumber(value)) return Expected(kind, value);
            double d = value.get<double>();
            // Tested on the double, before anything narrows it: 2147483647 passes and 2147483648
            // is refused. The value is stored as a double, as for Number.
            if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
                return "whole number " + Quote(value) + " is out of range";
            out.value = d;
            return {};
        }
        case FieldKind::Bool:
            if (!value.is_boolean()) return Expected(kind, value);
            out.value = value.get<bool>();
            return {};
        case FieldKind::Text:
            if (!value.is_string()) return Expected(kind, value);
            out.value = value.get<std::string>();
            return {};
        case FieldKind::Vec2: {
            float v[2];
            if (!Numbers(value, 2, 2, v)) return Expected(kind, value);
            // Must come before `v` is used: the array starts without values, and Numbers leaves a
            // place unwritten when its number is too large.
            if (auto why = UnusableNumbers(spec, value); !why.empty()) return why;
            out.value = engine::Vec2{v[0], v[1]};
            return {};
        }
        case FieldKind::Vec3: {
            // z stays 0 when the file gives two numbers: [3, 4] becomes (3, 4, 0).
            float v[3] = {0, 0, 0};
            if (!Numbers(value, 2, 3, v)) return "expected [x, y] or [x, y, z], got " + Quote(value);
            if (auto why = UnusableNumbers(spec, value); !why.empty()) return why;
            out.value = engine::Vec3{v[0], v[1], v[2]};
            return {};
        }
        case FieldKind::Color: {
            // The fourth part stays 1 when only three are given: [1, 0, 0] becomes (1, 0, 0, 1).
            float v[4] = {1, 1, 1, 1};
            if (!Numbers(value, 3, 4, v)) return Expected(kind, value);
            for (float c : v)
                if (c < 0 || c > 1) return "colour parts go from 0 to 1, got " + Quote(value);
            out.value = engine::Color{v[0], v[1], v[2], v[3]};
            return {};
        }
        case FieldKind::Template: {
            engine::Template t;
            std::string name;
            if (auto err = ReadTemplate(value, t, name); !err.empty()) return err;
            out.names = {name};
            out.value = t;
            return {};
        }
        case FieldKind::TemplateList: {
            if (!value.is_array()) return Expected(kind, value);
            std::vector<engine::Template> list;
            for (size_t i = 0; i < value.size(); ++i) {
                engine::Template t;
                std::string name;
                // The first bad entry ends the list, and its place is counted from 0, so the
                // second entry is reported as "entry 1".
                if (auto err = ReadTemplate(value[i], t, name); !err.empty())
                    return "entry " + std::to_string(i) + ": " + err;
                out.names.push_back(name);
                list.push_back(t);
            }
            out.value = std::move(list);
            return {};
        }
        case FieldKind::Object:
        case FieldKind::Component:
            if (!value.is_string()) return Expected(kind, value);
            paths = {value.get<std::string>()};
            // An empty reference holds the place of the real one; the path itself goes out through
            // `paths`.
            out.value = engine::ObjectRef{};
            return {};
        case FieldKind::ObjectList:
        case FieldKind::ComponentList:
            if (!value.is_array()) return Expected(kind, value);
            paths.clear();
            for (size_t i = 0; i < value.size(); ++i) {
                if (!value[i].is_string())
                    return "entry " + std::to_string(i) + ": expected an object path, got " + Quote(value[i]);
                paths.push_back(value[i].get<std::string>());
            }
            out.value = std::vector<engine::ObjectRef>{};
            return {};
        case FieldKind::Picture: {
            engine::Picture p;
            if (auto err = ReadPicture(value, p); !err.empty()) return err;
            out.names = {p.name};
            out.value = p;
            return {};
        }
        case FieldKind::PictureList: {
            if (!value.is_array()) return Expected(kind, value);
            std::vector<engine::Picture> list;
            for (size_t i = 0; i < value.size(); ++i) {
                engine::Picture p;
                if (auto err = ReadPicture(value[i], p); !err.empty()) return "entry " + std::to_string(i) + ": " + err;
                out.names.push_back(p.name);
                list.push_back(p);
            }
            out.value = std::move(list);
            return {};
        }
        case FieldKind::Mask: return ReadMask(value, out);
    }
    // Reached only by a kind that has no case above, so a new FieldKind fails with this message
    // until it gets one.
    return "field kind not readable from a file";
}

std::string FieldReader::ReadTemplate(const json& value, engine::Template& out, std::string& name) {
    if (!value.is_string()) return "expected a template name, got " + Quote(value);
    name = value.get<std::string>();
    // Tested before the library is asked, so a name that is not plain never reaches
    // templates_.Get.
    if (!IsPlainName(name)) return "template names are letters, digits, '_' and '-': " + Quote(value);
    const TemplateEntry* entry = templates_.Get(name);
    if (!entry) return "unknown template '" + name + "'";
    // Problems inside the template do not fail this field: they are passed on to
    // templateProblems_, and the handle is still given out.
    templateProblems_.Append(entry->problems);
    out = entry->handle;
    return {};
}

std::string FieldReader::ReadPicture(const json& value, engine::Picture& out) {
    if (!value.is_string()) return "expected a picture name, got " + Quote(value);
    out.name = value.get<std::string>();
    // The catalog's answer is returned as it is, so an empty text from Check means the picture is
    // accepted. `out.name` is set either way.
    return pictures_.Check(out.name);
}

std::string FieldReader::ReadMask(const json& value, FieldSetting& out) {
    if (!value.is_array()) return Expected(engine::FieldKind::Mask, value);
    engine::LayerMask mask;
    for (auto& entry : value) {
        int found = LayerByName(entry.is_string() ? entry.get<std::string>() : std::string());
        if (found < 0) return "unknown layer " + Quote(entry) + " (layers: " + LayerNameList() + ")";
        // With gives back a new mask, so the result has to be assigned for the layers to add up.
        // The names are kept beside it in the order of the file.
        mask = mask.With(found);
        out.names.push_back(entry.get<std::string>());
    }
    out.value = mask;
    return {};
}

}  // namespace world
