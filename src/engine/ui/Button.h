#pragma once
// A button: when pressed while interactable it calls its bound operation.
// A button that is not interactable shows the current or owned choice. A
// dimmed one offers what cannot be had now (too dear): it is drawn greyed and
// still calls its operation, which says why it refuses. A press on one that
// is not interactable does nothing but is counted, so that what is drawn can
// answer it, and told to onRefused, so that a screen can say why.
#include <functional>
#include <string>

#include "engine/ui/UiElement.h"

namespace engine {

class Button final : public UiElement {
public:
    struct Binding {
        Ref<Component> target;
        const OperationSpec* operation = nullptr;
        int argument = 0;
    };
    bool interactable = true;
    bool dimmed = false;
    Picture image;
    Color color{0.25f, 0.45f, 0.75f, 1};
    std::string caption;  // drawn on the button when set
    float fontSize = 24;
    Binding onClick;
    int refusedPresses = 0;
    std::function<void()> onRefused;

    // A tap, click or confirm: calls the operation when interactable.
    void Press();
    // Told of every press, before it acts, so that a run's input can be
    // recorded. One observer at a time; an empty one stops observing.
    using PressObserver = std::function<void(Button&)>;
    static void SetPressObserver(PressObserver observer);
    static void Declare(Declaration<Button>& d);
};

}  // namespace engine
