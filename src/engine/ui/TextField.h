#pragma once
#include <string>

#include "engine/ui/UiElement.h"

namespace engine {

// An editable text field (the feedback message); typed text goes here while
// it has the focus.
class TextField : public UiElement {
public:
    std::string text;
    std::string placeholder;
    bool multiline = true;
    float fontSize = 22;
    bool focused = false;
    static void Declare(Declaration<TextField>& d);
};

}  // namespace engine
