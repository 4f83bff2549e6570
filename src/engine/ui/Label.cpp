/*
 * Ties a label's scene fields to its members: the shared control fields first, then the label's
 * own.
 */
#include "engine/ui/Label.h"

#include "engine/core/WorldLimits.h"

#include <nlohmann/json.hpp>

namespace engine {

void Label::Declare(Declaration<Label>& d) {
    DeclareElement(d);
    d.Field("text", &Label::text_);
    d.Field("fontSize", &Label::fontSize).Size(limits::kLargestFont);
    d.Field("color", &Label::color);
    // A word such as "top" comes back as an error text and leaves align as it was.
    d.Custom("align", [](Label& label, const nlohmann::json& j, const LoadContext&) -> std::string {
        if (j == "left" || j == "center" || j == "right") {
            label.align = j.get<std::string>();
            return {};
        }
        return "align must be \"left\", \"center\" or \"right\"";
    });
}

}  // namespace engine
