#pragma once
// Switches the sprite on its object between named animations when a trigger
// fires. A state plays its frames at a rate, then holds or loops.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Fields.h"

namespace engine {

class Animator : public Component {
public:
    struct State {
        std::vector<Picture> frames;
        float fps = 8;
        bool loop = true;
        std::string next;  // state entered when a non-looping state ends
    };
    // Fires a trigger: enters the state it leads to, if any.
    void SetTrigger(const std::string& trigger);
    const std::string& currentState() const { return current_; }
    const std::vector<std::string>& firedTriggers() const { return fired_; }
    // Advances the current state's frames (called by the renderer each frame).
    void Advance(double gameTime);
    Picture CurrentFrame() const;

    std::map<std::string, State> states;
    // Trigger -> state, from any state (skins).
    std::map<std::string, std::string> anyState;
    // State -> (trigger -> state), taken before the any-state ones (a jump
    // plays the jump of the current skin).
    std::map<std::string, std::map<std::string, std::string>> transitions;
    std::string initialState;

    static void Declare(Declaration<Animator>& d);

private:
    std::string current_;
    double enteredAt_ = -1;
    std::vector<std::string> fired_;
};

}  // namespace engine
