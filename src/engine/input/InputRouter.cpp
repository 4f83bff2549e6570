/*
 * Device callbacks only append to a queue; once per frame the input hook finds the two sticks,
 * replays the queue in order, then writes each stick's value and fade. A pointer that goes down is
 * recorded together with what it took: a stick, a button, or nothing. Later moves and lifts are
 * judged by that record, not by what now lies beneath. A stick without an owning finger takes its
 * value from the keys, then a gamepad, then, for the right one, the mouse.
 */
#include "engine/input/InputRouter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextField.h"

namespace engine {

namespace {

constexpr std::string_view kStickTags[2] = {"JoyStick1", "JoyStick2"};

Joystick* FindStick(Engine& engine, std::string_view tag) {
    SceneObject* o = engine.FindWithTag(tag);
    Joystick* j = o ? o->Get<Joystick>() : nullptr;
    return j && j->IsActiveAndEnabled() ? j : nullptr;
}

// Values inside the dead zone are 0; beyond it the scale starts again from
// 0, so the stick stays smooth right past the zone's edge.
Vec2 ThroughDeadZone(Vec2 raw) {
    // The early return also keeps the division below from a zero length. With a zone of 0.25, a
    // push of 0.625 becomes (0.625 - 0.25) / 0.75 = 0.5 in the same direction, and a corner push
    // of length 1.41 is capped at 1.
    float m = raw.Length();
    if (m <= InputRouter::kDeadZone) return {};
    float scaled = std::min(1.0f, (m - InputRouter::kDeadZone) / (1 - InputRouter::kDeadZone));
    return raw * (scaled / m);
}

// Every active, enabled control of a kind under a point, the one drawn on
// top last (higher order, then later in the scene).
template <class T, class Accept>
T* TopmostAt(Engine& engine, Vec2 at, Vec2 halfExtents, Accept accept) {
    T* best = nullptr;
    for (SceneObject* o : engine.AllObjects())
        for (T* c : o->GetAll<T>())
            if (c->IsActiveAndEnabled() && accept(*c) && c->Contains(at, halfExtents) &&
                (!best || c->order >= best->order))
                best = c;
    return best;
}

// The button a press at a point goes to: the topmost interactable one, else
// the topmost one that is not (the current choice), which refuses it where
// it can be seen rather than let it vanish.
Button* PressedAt(Engine& engine, Vec2 at, Vec2 halfExtents) {
    // This pass asks for no operation, so an interactable button bound to nothing can win, and it
    // then keeps the press from whatever lies under it.
    if (Button* b = TopmostAt<Button>(engine, at, halfExtents, [](const Button& b) { return b.interactable; }))
        return b;
    return TopmostAt<Button>(engine, at, halfExtents, [](const Button& b) { return bool(b.onClick.operation); });
}

}  // namespace

// ---- events ----

void InputRouter::FingerDown(PointerId finger, Vec2 at) {
    queue_.push_back({Event::Down, finger, at});
}
void InputRouter::FingerMove(PointerId finger, Vec2 at) {
    queue_.push_back({Event::Move, finger, at});
}
void InputRouter::FingerUp(PointerId finger, Vec2 at) {
    queue_.push_back({Event::Up, finger, at});
}
void InputRouter::MouseMove(Vec2 at) {
    queue_.push_back({Event::MouseMoved, kMouse, at});
}
void InputRouter::MouseDown(Vec2 at) {
    // The mouse shares the fingers' Down and Up events and is told apart only by its id, so no
    // finger may use kMouse.
    queue_.push_back({Event::Down, kMouse, at});
}
void InputRouter::MouseUp(Vec2 at) {
    queue_.push_back({Event::Up, kMouse, at});
}
void InputRouter::MouseLeft() {
    queue_.push_back({Event::MouseGone});
}
void InputRouter::KeyDown(InputKey key) {
    queue_.push_back({.kind = Event::KeyPress, .key = key});
}
void InputRouter::KeyUp(InputKey key) {
    queue_.push_back({.kind = Event::KeyRelease, .key = key});
}
void InputRouter::TypeText(std::string utf8) {
    queue_.push_back({.kind = Event::Text, .text = std::move(utf8)});
}
void InputRouter::PadAxisMoved(int pad, PadAxis axis, float value) {
    queue_.push_back({.kind = Event::Pad, .pad = pad, .axis = axis, .value = std::clamp(value, -1.0f, 1.0f)});
}
void InputRouter::PadRemoved(int pad) {
    queue_.push_back({.kind = Event::PadGone, .pad = pad});
}
void InputRouter::FocusLost() {
    queue_.push_back({Event::Blur});
}

// ---- once per frame ----

void InputRouter::Install(Engine& engine) {
    engine.SetInputHook([this](Engine& e) { Sample(e); });
}

void InputRouter::Sample(Engine& engine) {
    // This comes before the events because PointerDown and PointerUp go through these pointers.
    // Only the joystick is looked up again; the owner carries over from frame to frame.
    for (int side = 0; side < 2; ++side) sticks_[side].joystick = FindStick(engine, kStickTags[side]);
    // A focused field whose scene ended, or that was hidden, takes the
    // on-screen keyboard with it.
    if (focusShown_ && (!focused_ || !focused_->IsActiveAndEnabled())) Focus(nullptr);

    std::vector<Event> events;
    // With the queue swapped out, an event queued by a button's action while this loop runs waits
    // for the next frame and cannot disturb the iteration.
    events.swap(queue_);
    for (const Event& e : events) Apply(engine, e);

    for (int side = 0; side < 2; ++side) {
        Joystick* j = sticks_[side].joystick;
        if (!j) continue;
        // A stick hidden while held never heard its finger lift.
        if (!sticks_[side].owner && j->held()) j->Release();
        j->SetValue(ValueOf(Side(side)));
    }
    // A long frame counts as 0.1 s at most, so one hitch moves the fade by no more than a third.
    FadeSticks(float(std::clamp(engine.RealFrameTime(), 0.0, 0.1)));
}

void InputRouter::FadeSticks(float seconds) {
    float step = seconds / kStickFadeSeconds;
    for (Stick& s : sticks_)
        if (Joystick* j = s.joystick)
            j->shown = touching_ ? std::min(1.0f, j->shown + step) : std::max(0.0f, j->shown - step);
}

void InputRouter::Apply(Engine& engine, const Event& e) {
    // This first switch settles only which kind of control was used last. A pad axis resting
    // inside the dead zone, say at 0.1, does not hide the sticks; releases and finger moves change
    // nothing.
    switch (e.kind) {
        case Event::Down: touching_ = e.pointer != kMouse; break;
        case Event::MouseMoved:
        case Event::KeyPress: touching_ = false; break;
        case Event::Pad: touching_ = touching_ && std::abs(e.value) <= kDeadZone; break;
        default: break;
    }
    switch (e.kind) {
        case Event::Down: PointerDown(engine, e.pointer, e.at); break;
        case Event::Move:
            if (auto it = pointers_.find(e.pointer); it != pointers_.end()) it->second.at = e.at;
            break;
        case Event::Up: PointerUp(engine, e.pointer, e.at); break;
        case Event::MouseMoved:
            cursor_ = e.at;
            cursorInside_ = true;
            if (auto it = pointers_.find(kMouse); it != pointers_.end()) it->second.at = e.at;
            break;
        case Event::MouseGone: cursorInside_ = false; break;
        case Event::KeyPress:
            // Backspace and Enter act on every press, repeats included, and never count as held.
            // The other keys are entered once however often the press repeats.
            if (e.key == InputKey::Backspace)
                Backspace();
            else if (e.key == InputKey::Enter)
                Enter();
            else if (!Held(e.key))
                keys_.push_back(e.key);
            break;
        case Event::KeyRelease: std::erase(keys_, e.key); break;
        case Event::Text: Type(e.text); break;
        case Event::Pad: {
            // The flag doubles as the index, 0 for left and 1 for right, as in Side. Each event
            // carries one axis, so the other keeps its last value.
            bool right = e.axis == PadAxis::RightX || e.axis == PadAxis::RightY;
            Vec2& raw = padSticks_[right][e.pad];
            (e.axis == PadAxis::LeftX || e.axis == PadAxis::RightX ? raw.x : raw.y) = e.value;
            break;
        }
        case Event::PadGone:
            for (auto& pads : padSticks_) pads.erase(e.pad);
            break;
        case Event::Blur:
            keys_.clear();
            // The lift is passed with canPress false, so the position is not used and nothing is
            // pressed. A real mouse release arriving later finds no pointer and is ignored.
            PointerUp(engine, kMouse, {}, false);
            break;
    }
}

// ---- pointers ----

void InputRouter::PointerDown(Engine& engine, PointerId id, Vec2 at) {
    if (id == kMouse) {
        cursor_ = at;
        cursorInside_ = true;
    }
    if (pointers_.count(id)) {  // a repeated down is a move
        pointers_[id].at = at;
        return;
    }
    Pointer p{at};
    // Owner and pointer must name each other: ValueOf goes from stick to finger, PointerUp from
    // finger to stick. Taking a stick returns before Focus is called, so a text field keeps its
    // focus meanwhile.
    auto take = [&](int side) {
        sticks_[side].owner = id;
        p.stick = Side(side);
        pointers_[id] = p;
    };
    // Fixed sticks are tried before buttons, so where the two overlap the stick gets the finger,
    // unless another finger already owns it.
    for (int side = 0; side < 2 && id != kMouse; ++side) {
        Stick& s = sticks_[side];
        if (s.joystick && !s.joystick->floating && !s.owner && s.joystick->Contains(at, halfExtents_))
            return take(side);
    }
    Button* button = PressedAt(engine, at, halfExtents_);
    // A floating stick comes to the thumb anywhere in its half that is not
    // a button, and starts there at rest.
    if (!button && id != kMouse) {
        int side = at.x < 0 ? 0 : 1;
        Stick& s = sticks_[side];
        if (s.joystick && s.joystick->floating && !s.owner) {
            s.joystick->HoldAt(at);
            return take(side);
        }
    }
    if (button) p.pressing = button->RefTo(button);
    // A press on a button or on empty screen drops the text focus. This must precede the next
    // line, which reads focused_ to decide whether the mouse is aiming.
    Focus(button ? nullptr : TopmostAt<TextField>(engine, at, halfExtents_, [](const TextField&) { return true; }));
    p.aiming = id == kMouse && !button && !focused_;
    pointers_[id] = p;
}

void InputRouter::PointerUp(Engine& engine, PointerId id, Vec2 at, bool canPress) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    pointers_.erase(it);
    // The stick is freed even when canPress is false. Its joystick may be null if it was hidden
    // meanwhile; Sample then releases it once it is back.
    if (p.stick != Side::None) {
        Stick& s = sticks_[int(p.stick)];
        s.owner.reset();
        if (s.joystick) s.joystick->Release();
    }
    if (!canPress || !p.pressing) return;
    // Only the lift position counts, so sliding off the button and back still presses it, while
    // another button now on top prevents it.
    Button* now = PressedAt(engine, at, halfExtents_);
    if (now && now == p.pressing.get()) now->Press();
}

// ---- text ----

void InputRouter::Focus(TextField* field) {
    TextField* old = focused_.get();
    // Moving from one field straight to another passes this test but leaves the shown state true,
    // so the listener is not called.
    if (old == field && focusShown_ == (field != nullptr)) return;
    if (old) old->focused = false;
    focused_ = field ? field->RefTo(field) : Ref<TextField>();
    if (field) field->focused = true;
    bool shown = field != nullptr;
    if (shown != focusShown_ && focusListener_) focusListener_(shown);
    focusShown_ = shown;
}

void InputRouter::Type(const std::string& text) {
    TextField* f = focused_.get();
    if (!f) return;
    for (char c : text)
        if (f->multiline || (c != '\n' && c != '\r')) f->text += c;
}

// Removes the last character, all bytes of it.
void InputRouter::Backspace() {
    TextField* f = focused_.get();
    if (!f) return;
    std::string& s = f->text;
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    // The loop above stops at the lead byte, which goes here: for a two-byte C3 A9 it drops A9 and
    // this drops C3.
    if (!s.empty()) s.pop_back();
}

void InputRouter::Enter() {
    TextField* f = focused_.get();
    if (!f) return;
    if (f->multiline)
        f->text += '\n';
    else
        Focus(nullptr);
}

// ---- joystick values ----

Vec2 InputRouter::ValueOf(Side side) const {
    const Stick& s = sticks_[int(side)];
    // An owned stick ignores the other sources even when its finger rests at the centre. The
    // offset is not capped here: 150 units on a radius of 100 gives 1.5.
    if (s.owner) {
        auto it = pointers_.find(*s.owner);
        if (it != pointers_.end() && s.joystick)
            return (it->second.at - s.joystick->CenterOn(halfExtents_)) * (1 / std::max(s.joystick->radius, 1.0f));
    }
    // Sources are not added up; the first that is not zero wins. A and D held together cancel to
    // zero, which lets the pad through if W and S give nothing either.
    Vec2 v = KeyValue(side);
    if (v == Vec2{}) v = PadValue(side);
    if (v == Vec2{} && side == Side::Right) v = MouseAim();
    return v;
}

bool InputRouter::Held(InputKey key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

Vec2 InputRouter::KeyValue(Side side) const {
    auto axis = [&](InputKey minus, InputKey plus) { return float(Held(plus)) - float(Held(minus)); };
    if (side == Side::Left) return {axis(InputKey::A, InputKey::D), axis(InputKey::S, InputKey::W)};
    return {axis(InputKey::Left, InputKey::Right), axis(InputKey::Down, InputKey::Up)};
}

// The pad pushed furthest wins when several are connected.
Vec2 InputRouter::PadValue(Side side) const {
    Vec2 best;
    for (auto& [pad, raw] : padSticks_[int(side)]) {
        Vec2 v = ThroughDeadZone(raw);
        if (v.Length() > best.Length()) best = v;
    }
    return best;
}

Vec2 InputRouter::MouseAim() const {
    if (!cursorInside_ || !playerOnScreen_) return {};
    bool firing = false;
    if (auto it = pointers_.find(kMouse); it != pointers_.end()) {
        // A mouse press that began on a button or a field stops the aim until it lifts, even if
        // the cursor has moved away.
        if (!it->second.aiming) return {};  // busy with a stick, a button or a field
        firing = true;
    }
    std::optional<Vec2> player = playerOnScreen_();
    if (!player) return {};
    return (cursor_ - *player).Normalized() * (firing ? 1.0f : kAimWithoutFiring);
}

}  // namespace engine
