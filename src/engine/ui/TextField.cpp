/*
 * Ties a text field's scene values to its members, under the font limit labels use; focused is not
 * declared.
 */
#include "engine/ui/TextField.h"

#include "engine/core/WorldLimits.h"

namespace engine {

void TextField::Declare(Declaration<TextField>& d) {
    DeclareElement(d);
    d.Field("text", &TextField::text);
    d.Field("placeholder", &TextField::placeholder);
    d.Field("multiline", &TextField::multiline);
    d.Field("fontSize", &TextField::fontSize).Size(limits::kLargestFont);
}

}  // namespace engine
