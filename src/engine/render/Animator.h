#pragma once
// Switches the sprite on its object between named animations when a trigger
// fires. A state plays its frames at a rate, then holds or loops.
//
// Scene files describe the states as nested values:
//   "states": { "skin0": { "frames": ["player_skin0"] },
//               "skin0_jump": { "frames": ["player_skin0_jump"], "fps": 4,
//                               "loop": false, "next": "skin0" } },
//   "transitions": { "skin0": { "jumpTrigger": "skin0_jump" } },
//   "anyState": { "skinTrigger1": "skin1" },
//   "initialState": "skin0"
#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"

namespace engine {

class Animator : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::Animator;
    using KindRoot = Animator;
    Animator() : Component(kKind) {}

    struct State {
        std::vector<Picture> frames;
        float fps = 8;
        bool loop = true;
        std::string next;  // state entered when a non-looping state ends
    };
    // Fires a trigger: enters the state it leads to, if any. The current
    // state's own transitions are taken before the any-state ones.
    void SetTrigger(const std::string& trigger);
    // The state entered last; before any, the one it starts in.
    const std::string& currentState() const;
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
    // Empty: the first state by name.
    std::string initialState;

    // Every state named by a transition, `next` or `initialState` exists;
    // returns the first problem, empty when sound. Only checked once there
    // are states, so the parts of a scene file may come in any order.
    std::string Validate() const;

    static void Declare(Declaration<Animator>& d);

private:
    const std::string& StartState() const;
    void EnsureStarted();
    void Enter(const std::string& state);
    const State* Current() const;

    std::string current_;
    double enteredAt_ = -1;  // set by the first Advance in a new state
    size_t frame_ = 0;
    std::vector<std::string> fired_;
};

}  // namespace engine
