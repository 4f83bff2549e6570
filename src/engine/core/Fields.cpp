/*
 * Gives each field kind a short phrase for the value it expects, worded to fit into a message.
 */
#include "engine/core/Fields.h"

namespace engine {

// The phrases are string literals, so the pointer stays valid for the whole run and the caller
// frees nothing.
const char* FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Number: return "a number";
        case FieldKind::Integer: return "a whole number";
        case FieldKind::Bool: return "true or false";
        case FieldKind::Text: return "a text";
        case FieldKind::Vec2: return "[x, y]";
        case FieldKind::Vec3: return "[x, y, z]";
        case FieldKind::Color: return "[r, g, b, a]";
        case FieldKind::Template: return "a template name";
        case FieldKind::TemplateList: return "a list of template names";
        case FieldKind::Object: return "an object path";
        case FieldKind::ObjectList: return "a list of object paths";
        case FieldKind::Component: return "an object path";
        case FieldKind::ComponentList: return "a list of object paths";
        case FieldKind::Picture: return "a picture name";
        case FieldKind::PictureList: return "a list of picture names";
        case FieldKind::Mask: return "a list of layer names";
    }
    // Reached only for a value outside the enumerators, such as a bad cast.
    return "?";
}

}  // namespace engine
