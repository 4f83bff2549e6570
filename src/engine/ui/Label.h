/*
 * Holds on-screen text with its size, colour and alignment; SetText replaces the string that
 * text() hands out by reference.
 */
#pragma once
#include <string>

#include "engine/ui/UiElement.h"

namespace engine {

class Label final : public UiElement {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    std::string text_;
    float fontSize = 28;
    Color color = Color::White();
    std::string align = "center";  // "left", "center" or "right"
    static void Declare(Declaration<Label>& d);
};

}  // namespace engine
