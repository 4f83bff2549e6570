/*
 * Runs a state machine over named picture lists and fills its tables from JSON. A trigger or the
 * end of a non-looping state picks the next state, Enter switches to it, Advance turns game time
 * into a frame index, and CurrentFrame looks that index up. Enter leaves the entry time at -1 and
 * the next Advance stamps it, so a trigger needs no clock. The parsers replace a whole table at a
 * time and report problems as text, where an empty string means success.
 */
#include "engine/render/Animator.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

// The trigger is recorded even when it leads nowhere. Starting first lets a trigger that comes
// before the first Advance leave from the start state. A transition of the current state ends the
// search, so the any-state table is not consulted after it.
void Animator::SetTrigger(const std::string& trigger) {
    fired_.push_back(trigger);
    EnsureStarted();
    if (auto from = transitions.find(current_); from != transitions.end()) {
        if (auto to = from->second.find(trigger); to != from->second.end()) {
            Enter(to->second);
            return;
        }
    }
    if (auto to = anyState.find(trigger); to != anyState.end()) Enter(to->second);
}

void Animator::Advance(double gameTime) {
    EnsureStarted();
    // A chain of short non-looping states may end within one frame; the bound
    // keeps a cycle of empty states from spinning.
    for (int hops = 0; hops < 16; ++hops) {
        const State* s = Current();
        if (!s || s->frames.empty()) {
            frame_ = 0;
            return;
        }
        // Stamped on the first Advance after a trigger, so the new state begins at its frame 0
        // however long ago the trigger fired.
        if (enteredAt_ < 0) enteredAt_ = gameTime;
        size_t count = s->frames.size();
        // At 8 fps, 0.25 seconds after entry gives 2.0 and so frame 2. A rate of 0 or below holds
        // frame 0 and never ends the state, so the division by fps further down is reached only
        // with a positive rate.
        double played = s->fps > 0 ? (gameTime - enteredAt_) * s->fps : 0;
        // The epsilon keeps a frame boundary that falls on this frame's time
        // from slipping to the next frame through rounding.
        auto index = static_cast<size_t>(std::floor(played + 1e-6));
        if (s->loop) {
            frame_ = index % count;
            return;
        }
        if (index < count) {
            frame_ = index;
            return;
        }
        frame_ = count - 1;
        // Without a usable `next` the last frame stays. Testing the name here also keeps Enter
        // from logging a missing state on every frame.
        if (s->next.empty() || !states.count(s->next)) return;
        // The next state starts when this one ended, not when that was noticed. One frame at 4 fps
        // entered at 2.0 ends at 2.25, so an Advance at 2.3 finds 0.05 seconds of the next state
        // already played. The time is set after Enter, which resets it.
        double endedAt = enteredAt_ + count / double(s->fps);
        Enter(s->next);
        enteredAt_ = endedAt;
    }
}

// Shows what the last Advance chose. `states` is public and may have changed since, hence the
// fallback to frame 0 when the index no longer fits.
Picture Animator::CurrentFrame() const {
    const State* s = Current();
    if (!s || s->frames.empty()) return {};
    return s->frames[frame_ < s->frames.size() ? frame_ : 0];
}

const std::string& Animator::currentState() const {
    return current_.empty() ? StartState() : current_;
}

// An `initialState` that names no state falls back to the first key in map order. The static
// string gives the returned reference something lasting to point at when there are no states.
const std::string& Animator::StartState() const {
    static const std::string none;
    if (states.empty()) return none;
    return states.count(initialState) ? initialState : states.begin()->first;
}

void Animator::EnsureStarted() {
    if (current_.empty() && !states.empty()) Enter(StartState());
}

// Entering the current state again restarts it. An unknown name is logged and leaves state, time
// and frame as they were.
void Animator::Enter(const std::string& state) {
    if (!states.count(state)) {
        Log::Write("Animator: no state '" + state + "'");
        return;
    }
    current_ = state;
    enteredAt_ = -1;
    frame_ = 0;
}

const Animator::State* Animator::Current() const {
    auto it = states.find(current_);
    return it == states.end() ? nullptr : &it->second;
}

// Each parser below ends with this check. Tables read before `states` pass unexamined at first,
// and are then checked when the states arrive.
std::string Animator::Validate() const {
    if (states.empty()) return {};
    auto missing = [&](const std::string& name) { return !states.count(name); };
    if (!initialState.empty() && missing(initialState)) return "initialState names no state: '" + initialState + "'";
    for (auto& [name, s] : states)
        if (!s.next.empty() && missing(s.next))
            return "state '" + name + "' has next '" + s.next + "', which is no state";
    for (auto& [trigger, to] : anyState)
        if (missing(to)) return "anyState trigger '" + trigger + "' leads to no state: '" + to + "'";
    for (auto& [from, edges] : transitions) {
        if (missing(from)) return "transitions from no state: '" + from + "'";
        for (auto& [trigger, to] : edges)
            if (missing(to)) return "transition '" + from + "' on '" + trigger + "' leads to no state: '" + to + "'";
    }
    return {};
}

namespace {

using nlohmann::json;

std::string ParseTriggerMap(const json& j, const std::string& what, std::map<std::string, std::string>& out) {
    if (!j.is_object()) return what + " must be an object of trigger -> state";
    out.clear();
    for (auto& [trigger, to] : j.items()) {
        if (!to.is_string()) return what + ": trigger '" + trigger + "' must name a state";
        out[trigger] = to.get<std::string>();
    }
    return {};
}

// Keys that are absent keep the defaults `s` came with, 8 fps and looping. Unknown keys are
// refused, so a misspelt one is reported instead of silently leaving a default.
std::string ParseState(const std::string& name, const json& j, Animator::State& s) {
    std::string where = "state '" + name + "': ";
    if (!j.is_object()) return where + "must be an object";
    for (auto& [key, v] : j.items()) {
        if (key == "frames") {
            if (!v.is_array() || v.empty()) return where + "frames must be a non-empty list of picture names";
            for (auto& f : v) {
                if (!f.is_string()) return where + "frames must be picture names";
                s.frames.push_back(Picture{f.get<std::string>()});
            }
        } else if (key == "fps") {
            if (!v.is_number() || v.get<double>() <= 0) return where + "fps must be a number above 0";
            s.fps = v.get<float>();
        } else if (key == "loop") {
            if (!v.is_boolean()) return where + "loop must be true or false";
            s.loop = v.get<bool>();
        } else if (key == "next") {
            if (!v.is_string()) return where + "next must name a state";
            s.next = v.get<std::string>();
        } else {
            return where + "unknown key '" + key + "' (frames, fps, loop, next)";
        }
    }
    if (s.frames.empty()) return where + "has no frames";
    return {};
}

std::string ParseStates(Animator& a, const json& j) {
    if (!j.is_object() || j.empty()) return "states must be an object of state name -> state";
    a.states.clear();
    for (auto& [name, v] : j.items()) {
        Animator::State s;
        if (auto err = ParseState(name, v, s); !err.empty()) return err;
        a.states[name] = std::move(s);
    }
    return a.Validate();
}

std::string ParseTransitions(Animator& a, const json& j) {
    if (!j.is_object()) return "transitions must be an object of state -> (trigger -> state)";
    a.transitions.clear();
    // Indexing creates the entry even for a state without edges, so Validate still checks that its
    // name exists.
    for (auto& [from, edges] : j.items())
        if (auto err = ParseTriggerMap(edges, "transitions from '" + from + "'", a.transitions[from]); !err.empty())
            return err;
    return a.Validate();
}

}  // namespace

void Animator::Declare(Declaration<Animator>& d) {
    d.Custom("states", [](Animator& a, const json& j, const LoadContext&) { return ParseStates(a, j); });
    d.Custom("transitions", [](Animator& a, const json& j, const LoadContext&) { return ParseTransitions(a, j); });
    d.Custom("anyState", [](Animator& a, const json& j, const LoadContext&) {
        if (auto err = ParseTriggerMap(j, "anyState", a.anyState); !err.empty()) return err;
        return a.Validate();
    });
    // The return type is spelled out because the lambda returns both a literal and a std::string,
    // which cannot be deduced as one type.
    d.Custom("initialState", [](Animator& a, const json& j, const LoadContext&) -> std::string {
        if (!j.is_string()) return "initialState must name a state";
        a.initialState = j.get<std::string>();
        return a.Validate();
    });
}

}  // namespace engine
