#include "engine/input/ButtonFocus.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"

namespace engine {

namespace {

struct Box {
    Vec2 center;
    Vec2 half;
};

Box BoxOf(const Button& b, Vec2 halfExtents) {
    Vec3 s = b.object().WorldScale();
    return {b.CenterOn(halfExtents), {b.size.x * std::abs(s.x) * 0.5f, b.size.y * std::abs(s.y) * 0.5f}};
}

bool Shown(const Button& b) {
    return b.IsActiveAndEnabled() && !b.worldSpace && b.size.x > 0 && b.size.y > 0;
}

bool CoversScreen(const Button& b, Vec2 halfExtents) {
    Box box = BoxOf(b, halfExtents);
    return std::abs(box.center.x) + halfExtents.x <= box.half.x && std::abs(box.center.y) + halfExtents.y <= box.half.y;
}

// The shown, interactable, bound buttons in scene order, and the order of
// the topmost full-screen shield (nothing under it can be pressed).
struct Scan {
    std::vector<Button*> bound;
    int floor = INT_MIN;
};

Scan ScanButtons(const Engine& engine, Vec2 halfExtents) {
    Scan scan;
    for (SceneObject* o : engine.AllObjects())
        for (Button* b : o->GetAll<Button>()) {
            if (!b->interactable || !Shown(*b)) continue;
            if (b->onClick.operation)
                scan.bound.push_back(b);
            else if (CoversScreen(*b, halfExtents))
                scan.floor = std::max(scan.floor, b->order);
        }
    std::erase_if(scan.bound, [&](const Button* b) { return b->order < scan.floor; });
    return scan;
}

}  // namespace

void ButtonFocus::Focus(Button* button) {
    focused_ = button ? button->RefTo(button) : Ref<Button>();
}

std::vector<Button*> ButtonFocus::Reachable(const Engine& engine) const {
    std::vector<Button*> buttons = ScanButtons(engine, halfExtents_).bound;
    std::stable_sort(buttons.begin(), buttons.end(), [&](const Button* a, const Button* b) {
        Vec2 ca = a->CenterOn(halfExtents_), cb = b->CenterOn(halfExtents_);
        return ca.y != cb.y ? ca.y > cb.y : ca.x < cb.x;
    });
    return buttons;
}

Button* ButtonFocus::Current(const Engine& engine) {
    if (!shown_) return nullptr;
    // The focus stays on a button that a press made the current choice
    // (no longer interactable) while it is shown and not covered.
    Button* f = focused_.get();
    if (f && Shown(*f) && f->order >= ScanButtons(engine, halfExtents_).floor) return f;
    std::vector<Button*> reachable = Reachable(engine);
    auto canReach = [&](const Ref<Button>& b) {
        return std::find(reachable.begin(), reachable.end(), b.get()) != reachable.end();
    };
    // Else the first of the topmost layer: a panel drawn over others (the
    // revive offer over the HUD) is what the player is asked about.
    Button* next = nullptr;
    for (Button* b : reachable)
        if (!next || b->order > next->order) next = b;
    if (auto back = std::find_if(leftBehind_.rbegin(), leftBehind_.rend(), canReach); back != leftBehind_.rend()) {
        next = back->get();
        leftBehind_.erase(std::prev(back.base()), leftBehind_.end());
    }
    if (f) {
        leftBehind_.push_back(focused_);
        if (leftBehind_.size() > kRemembered) leftBehind_.erase(leftBehind_.begin());
    }
    Focus(next);
    return focused_.get();
}

void ButtonFocus::Move(const Engine& engine, Direction direction) {
    bool wasShown = shown_;
    shown_ = true;
    Button* from = Current(engine);
    if (!wasShown || !from) return;
    if (Button* next = Nearest(Reachable(engine), *from, direction)) Focus(next);
}

// The nearest button beyond the focused one in the direction. A candidate
// must lie past the focused button's centre with its near edge too, so a
// wide button just above is not "to the right". Menus are laid out in rows:
// Up and Down go to the nearest row in that direction and, in it, to the
// button closest sideways; Left and Right keep to the buttons level with
// the focused one, the nearest first, and only without one take the
// nearest off to the side.
Button* ButtonFocus::Nearest(const std::vector<Button*>& among, const Button& from, Direction direction) const {
    bool horizontal = direction == Direction::Left || direction == Direction::Right;
    float sign = direction == Direction::Right || direction == Direction::Up ? 1.f : -1.f;
    Box f = BoxOf(from, halfExtents_);
    struct Candidate {
        Button* button;
        float along;      // from centre to centre, in the direction
        float halfAlong;  // the candidate's half size in the direction
        float sideGap;    // between the two rectangles, across the direction
        float side;       // from centre to centre, across the direction
    };
    std::vector<Candidate> candidates;
    for (Button* b : among) {
        if (b == &from) continue;
        Box c = BoxOf(*b, halfExtents_);
        Vec2 v = c.center - f.center;
        float along = (horizontal ? v.x : v.y) * sign;
        float halfAlong = horizontal ? c.half.x : c.half.y;
        if (along < 1 || along - halfAlong < 0) continue;
        float side = std::abs(horizontal ? v.y : v.x);
        float reach = horizontal ? f.half.y + c.half.y : f.half.x + c.half.x;
        candidates.push_back({b, along, halfAlong, std::max(0.f, side - reach), side});
    }
    if (candidates.empty()) return nullptr;
    auto closestSideways = [](const Candidate& a, const Candidate& b) {
        return a.sideGap != b.sideGap ? a.sideGap < b.sideGap : a.side < b.side;
    };
    if (!horizontal) {
        float row = std::min_element(candidates.begin(), candidates.end(), [](auto& a, auto& b) {
                        return a.along < b.along;
                    })->along;
        std::erase_if(candidates, [&](const Candidate& c) { return std::abs(c.along - row) > c.halfAlong; });
        return std::min_element(candidates.begin(), candidates.end(), closestSideways)->button;
    }
    auto score = [](const Candidate& c) {
        return c.sideGap > 0 ? 1e6f + c.along + 2 * c.sideGap + 0.1f * c.side : c.along + 0.1f * c.side;
    };
    return std::min_element(candidates.begin(), candidates.end(), [&](auto& a, auto& b) { return score(a) < score(b); })
        ->button;
}

Button* ButtonFocus::At(const Engine& engine, Vec2 point) const {
    Button* best = nullptr;
    for (Button* b : ScanButtons(engine, halfExtents_).bound)
        if (b->Contains(point, halfExtents_) && (!best || b->order >= best->order)) best = b;
    return best;
}

Button* ButtonFocus::BoundTo(const Engine& engine, std::initializer_list<std::string_view> operations) const {
    std::vector<Button*> buttons = ScanButtons(engine, halfExtents_).bound;
    for (std::string_view name : operations)
        for (Button* b : buttons)
            if (b->onClick.operation->name == name) return b;
    return nullptr;
}

}  // namespace engine
