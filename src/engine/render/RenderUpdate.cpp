/*
 * Brings animators, trails and effects to the engine's current game time in one call. Inactive or
 * disabled animators and trails are skipped, so a disabled trail keeps its old points until it is
 * updated again.
 */
#include "engine/render/RenderUpdate.h"

#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/EffectList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

namespace {

void UpdateAnimator(Animator& animator, double now) {
    if (animator.states.empty()) return;
    animator.Advance(now);
    Picture frame = animator.CurrentFrame();
    // An empty frame leaves the sprite's last picture in place.
    if (frame.empty()) return;
    if (auto* sprite = animator.object().Get<SpriteRenderer>()) sprite->picture = frame;
}

// Points are added at the back as time goes on, so the expired ones are found at the front and
// dropping stops at the first young enough.
void UpdateTrail(TrailRenderer& trail, double now) {
    Vec2 here = trail.object().Position().xy();
    // A resting object adds nothing, so a still trail fades away.
    if (trail.points.empty() || (trail.points.back().position - here).Length() > 1e-4f)
        trail.points.push_back({here, now});
    while (!trail.points.empty() && now - trail.points.front().time > trail.time) trail.points.pop_front();
}

}  // namespace

void UpdateRenderState(Engine& engine) {
    double now = engine.Time();
    for (Animator* animator : engine.animators())
        if (animator->IsActiveAndEnabled()) UpdateAnimator(*animator, now);
    for (TrailRenderer* trail : engine.trails())
        if (trail->IsActiveAndEnabled()) UpdateTrail(*trail, now);
    engine.effects().Advance(now, engine.RealFrameTime(), engine.TimeScale());
}

}  // namespace engine
