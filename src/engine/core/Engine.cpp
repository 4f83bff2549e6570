/*
 * Owns the scene objects and drives them through the frame loop. Attaching a component puts a raw
 * pointer to it in the list for its kind, and the frame's phases walk those lists. Destroying an
 * object only marks it and detaches what cannot wait; a sweep then drops the marked pointers in
 * one pass before the objects themselves are let go. Removals and scene loads requested during a
 * frame wait for its end, so the phases before that can keep using the pointers they hold.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectList.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

namespace {
// Seconds of tolerance for rounding in summed frame times, so that a step or removal due exactly
// now does not slip to the next frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// The silent output is in place from the start, so audio() can be used before SetAudioOutput is
// called.
Engine::Engine(uint64_t seed)
    : random_(seed),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      routines_(std::make_unique<RoutineScheduler>(*this)),
      audio_(std::make_unique<SilentAudioOutput>()),
      effects_(std::make_unique<EffectList>()),
      layerNames_(kLayerCount) {}

Engine::~Engine() {
    routines_->EndAll();
    // Kept roots are included here, unlike in ClearScene. The roots are listed first and
    // DestroyObject reaches the children itself.
    std::vector<SceneObject*> roots;
    for (auto& o : objects_)
        if (o && !o->parent()) roots.push_back(o.get());
    for (auto* r : roots) DestroyObject(*r);
    objects_.clear();
}

// Must not be given null: audio() and RunFrame dereference the pointer unchecked. The previous
// output is destroyed here.
void Engine::SetAudioOutput(std::unique_ptr<AudioOutput> out) {
    audio_ = std::move(out);
}

// ---- objects ----

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    // Shared ownership is required: Remove takes a weak reference from the object.
    auto o = std::make_shared<SceneObject>(*this, std::move(name));
    objects_.push_back(o);
    if (parent) o->SetParent(parent);
    return *o;
}

SceneObject& Engine::Instantiate(const Template& t, Vec3 position, Rotation rotation) {
    SceneObject& o = t->build(*this);
    o.SetPosition(position);
    o.SetRotation(rotation);
    return o;
}

// The object stays usable until ProcessRemovals runs. Time() is the physics clock inside a physics
// step, so a delay of 0.5 asked for in the step at 2.00 falls due at 2.50, even if the frame's
// game time is already 2.01. Asking twice is harmless, as the second entry finds the object
// destroyed or gone.
void Engine::Remove(SceneObject& object, double delay) {
    if (delay <= 0) object.removalPending_ = true;
    removals_.push_back({object.weak_from_this(), Time() + std::max(0.0, delay), ++lastRemovalSeq_});
    std::push_heap(removals_.begin(), removals_.end(), PendingRemoval::Later);
}

// The mark goes on the root because ClearScene looks only at roots: keeping a child keeps its
// whole tree.
void Engine::KeepAcrossScenes(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent()) root = root->parent();
    root->kept_ = true;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (auto* o : it->second)
        if (o->IsActive()) return o;
    return nullptr;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    ForEachWithTag(tag, [&](SceneObject& o) { out.push_back(&o); });
    return out;
}

std::vector<SceneObject*> Engine::AllObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

// The lists hold plain pointers in order of attaching, and that order is the order in which
// behaviours are called. Behaviours and sound sources also wait in a queue for their start-up.
void Engine::OnComponentAttached(Component& c) {
    switch (c.kind()) {
        case ComponentKind::Behaviour: {
            auto* b = static_cast<Behaviour*>(&c);
            behaviours_.push_back(b);
            pendingStart_.push_back(b);
            b->startQueued_ = true;
            break;
        }
        case ComponentKind::RigidBody: physics_->Attach(static_cast<RigidBody&>(c)); break;
        case ComponentKind::Collider: physics_->Attach(static_cast<Collider&>(c)); break;
        case ComponentKind::Camera: cameras_.push_back(static_cast<Camera*>(&c)); break;
        case ComponentKind::SoundSource: pendingSounds_.push_back(static_cast<SoundSource*>(&c)); break;
        case ComponentKind::Animator: animators_.push_back(static_cast<Animator*>(&c)); break;
        case ComponentKind::Trail: trails_.push_back(static_cast<TrailRenderer*>(&c)); break;
        case ComponentKind::Other: break;
    }
}

// Untagged objects are in no list. A retagged object joins the end of its new tag's list, so
// FindWithTag prefers the active object that has held the tag longest.
void Engine::OnTagChanged(SceneObject& o, const std::string& oldTag) {
    if (!oldTag.empty()) {
        auto it = byTag_.find(oldTag);
        if (it != byTag_.end()) std::erase(it->second, &o);
    }
    if (!o.tag().empty()) byTag_[o.tag()].push_back(&o);
}

// Nothing to update: the loops and tag lookups test activity each time they run.
void Engine::OnActiveChanged(SceneObject&) {}

// ---- scenes ----

void Engine::LoadScene(int index) {
    // A later request in the same frame replaces this one. Negative values mean that no load is
    // pending.
    pendingScene_ = index;
}

bool Engine::LoadSceneNow(int index) {
    return LoadSceneAfter(index, nullptr);
}

bool Engine::LoadSceneFrom(int index, const CarriedState& state) {
    return LoadSceneAfter(index, &state);
}

bool Engine::LoadSceneAfter(int index, const CarriedState* from) {
    // Reset before the scene is cleared, so that a LoadScene call made by a Removed callback or by
    // the builder stays pending for the end of a later frame.
    pendingScene_ = -1;
    ClearScene();
    // A scene starts at normal speed, whatever the last one left behind.
    timeScale_ = 1;
    ++sceneLoads_;
    if (from) {
        // Physics goes first because it can refuse: the clocks, counters and random generator are
        // then left as they were, though the old scene is already gone.
        if (from->physics) {
            if (std::string why = physics_->Restore(*from->physics); !why.empty()) {
                Log::Write("Scene " + std::to_string(index) + " cannot start from the state given: " + why + ".");
                return false;
            }
        }
        random_ = from->random;
        gameTime_ = from->gameTime;
        physicsTime_ = from->physicsTime;
        frameCount_ = from->frameCount;
        physicsSteps_ = from->physicsSteps;
        lastObjectId_ = from->lastObjectId;
        lastRemovalSeq_ = from->lastRemovalSeq;
    }
    // Taken before the builder runs, so that a load from this state repeats the builder's random
    // draws and object ids too.
    atLastLoad_ = {random_,       gameTime_,     physicsTime_,    frameCount_,
                   physicsSteps_, lastObjectId_, lastRemovalSeq_, physics_->Carried()};
    if (!sceneBuilder_) {
        Log::Write("No scene builder: cannot load scene " + std::to_string(index) + ".");
        return false;
    }
    if (!sceneBuilder_(*this, index)) return false;
    // Set only on success; while the builder runs, ActiveSceneIndex still gives the previous
    // scene.
    sceneIndex_ = index;
    return true;
}

void Engine::ClearScene() {
    std::vector<SceneObject*> roots;
    for (auto& o : objects_)
        if (o && !o->parent() && !o->kept_) roots.push_back(o.get());
    for (auto* r : roots) DestroyObject(*r);
    SweepDestroyed();
    // Removals of kept objects stay queued across the load. Erasing from the middle breaks the
    // heap order, so the heap is rebuilt.
    std::erase_if(removals_, [](const PendingRemoval& r) { return r.object.expired(); });
    std::make_heap(removals_.begin(), removals_.end(), PendingRemoval::Later);
    effects_->Clear();
}

// The first active primary camera wins, otherwise the first active one in order of attaching; null
// when none is active.
Camera* Engine::MainCamera() const {
    Camera* fallback = nullptr;
    for (Camera* c : cameras_) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->primary) return c;
        if (!fallback) fallback = c;
    }
    return fallback;
}

// ---- frame ----

void Engine::RunPendingStartUps(bool coversOnly) {
    // Start-ups may create objects whose start-ups join the queue.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        // A behaviour that is inactive now stays queued and starts up once it is active.
        if (!b || !b->IsActiveAndEnabled()) continue;
        if (coversOnly && !UnderCover(b->object())) continue;
        // The slot is emptied before the call, so no behaviour starts twice. StartUp may grow the
        // vector, hence the index and the copied pointer.
        pendingStart_[i] = nullptr;
        b->startQueued_ = false;
        b->startedUp_ = true;
        b->StartUp();
    }
    std::erase(pendingStart_, nullptr);
    // Sounds wait for a normal frame, even those of the cover itself.
    if (coversOnly) return;
    // Sounds start after the behaviours, so a clip or volume set in a StartUp is what gets played.
    for (auto& s : pendingSounds_) {
        if (!s || !s->IsActiveAndEnabled()) continue;
        SoundSource* source = s;
        s = nullptr;
        source->StartUp();
    }
    std::erase(pendingSounds_, nullptr);
}

void Engine::PhysicsPhase() {
    // Whole steps only; the remainder waits. With frames of 1/60 s from zero, the first reaches
    // 0.0167 and runs no step, the second reaches 0.0333 and runs one, the third reaches 0.05 and
    // runs the step to 0.04.
    while (physicsTime_ + kPhysicsStep <= gameTime_ + kTimeSlack) {
        physicsTime_ += kPhysicsStep;
        ++physicsSteps_;
        profile_.CountPhysicsStep();
        // Switches Time() and DeltaTime() to the physics clock for the start-ups, steps and
        // contacts below.
        inPhysicsStep_ = true;
        RunPendingStartUps();
        profile_.Lap(FramePhase::StartUps);
        // The count is fixed and the loop goes by index because a PhysicsStep may attach
        // behaviours, which can move the vector's storage. Newcomers wait for their start-up.
        size_t count = behaviours_.size();
        for (size_t i = 0; i < count; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->startedUp_ && b->IsActiveAndEnabled()) b->PhysicsStep();
        }
        profile_.Lap(FramePhase::BehaviourPhysicsSteps);
        physics_->Step(float(kPhysicsStep));
        profile_.Lap(FramePhase::PhysicsSteps);
        DeliverContacts();
        profile_.Lap(FramePhase::ContactDelivery);
        inPhysicsStep_ = false;
    }
}

void Engine::DeliverContacts() {
    auto deliver = [](SceneObject& receiver, const Contact& contact, bool trigger) {
        for (auto& c : receiver.components()) {
            if (c->kind() != ComponentKind::Behaviour) continue;
            auto* b = static_cast<Behaviour*>(c.get());
            if (!b->startedUp_ || !b->IsActiveAndEnabled()) continue;
            if (trigger)
                b->TriggerContact(contact);
            else
                b->CollisionContact(contact);
        }
    };
    // The contact names the object of the body, while the callbacks go to the behaviours on the
    // collider's own object.
    auto ownerOf = [](Collider* c) -> SceneObject* {
        RigidBody* body = c->attachedBody();
        return body ? &body->object() : &c->object();
    };
    physics_->TakeBegunContacts(delivering_);
    for (const BegunContact& bc : delivering_) {
        // Each side gets the contact from its own view: a is told of b, and b of a.
        Contact toA{ownerOf(bc.b), bc.b, bc.a};
        Contact toB{ownerOf(bc.a), bc.a, bc.b};
        deliver(bc.a->object(), toA, bc.trigger);
        deliver(bc.b->object(), toB, bc.trigger);
    }
}

void Engine::ProcessRemovals() {
    // The heap holds the earliest due first; what falls due together leaves
    // in the order it was asked for.
    std::vector<PendingRemoval> dueNow;
    while (!removals_.empty() && removals_.front().dueTime <= gameTime_ + kTimeSlack) {
        std::pop_heap(removals_.begin(), removals_.end(), PendingRemoval::Later);
        dueNow.push_back(std::move(removals_.back()));
        removals_.pop_back();
    }
    if (dueNow.empty()) return;
    // Say the first request is due at 1.02 and the second at 1.01, and the frame ends at 1.03: the
    // heap yields the second first, and this sort puts the first back in front.
    std::sort(dueNow.begin(), dueNow.end(),
              [](const PendingRemoval& a, const PendingRemoval& b) { return a.seq < b.seq; });
    // These owners keep the objects alive until the function returns, after the sweep has dropped
    // the pointers to them.
    std::vector<std::shared_ptr<SceneObject>> due;
    due.reserve(dueNow.size());
    for (const PendingRemoval& r : dueNow)
        if (auto o = r.object.lock()) due.push_back(std::move(o));
    bool any = false;
    for (auto& o : due) {
        // Already gone with its parent, or asked for twice.
        if (o->destroyed_) continue;
        DestroyObject(*o);
        any = true;
    }
    if (any) SweepDestroyed();
}

// One pass over each list for everything destroyed since the last sweep,
// while the destroyed objects still exist.
void Engine::SweepDestroyed() {
    auto gone = [](const Component* c) { return !c || c->object().destroyed_; };
    std::erase_if(behaviours_, gone);
    std::erase_if(pendingStart_, gone);
    std::erase_if(pendingSounds_, gone);
    std::erase_if(animators_, gone);
    std::erase_if(trails_, gone);
    // Only the tags noted by DestroyObject are visited, not the whole index.
    for (const std::string& tag : sweptTags_) {
        auto it = byTag_.find(tag);
        if (it != byTag_.end()) std::erase_if(it->second, [](const SceneObject* o) { return o->destroyed_; });
    }
    sweptTags_.clear();
    CompactObjects();
}

void Engine::CompactObjects() {
    std::erase_if(objects_, [](const auto& o) { return !o || o->destroyed_; });
}

// An object's own Removed callbacks run before its children's, but its bodies, colliders and
// sounds are detached after theirs. The object remains in objects_, so callers must follow up with
// SweepDestroyed or, as the destructor does, clear the list.
void Engine::DestroyObject(SceneObject& o) {
    o.destroyed_ = true;
    // Told while the object and its children are still whole.
    for (auto& c : o.components_)
        if (c->kind() == ComponentKind::Behaviour)
            if (auto& b = static_cast<Behaviour&>(*c); b.startedUp_) b.Removed();
    // Children first, so that every piece leaves its systems before the parent.
    while (!o.children_.empty()) DestroyObject(*o.children_.back());
    routines_->EndRoutinesOf(o);
    // Behaviours, animators, trails, pending sounds and the tag index let go
    // of it at the next sweep; Box2D and the audio output must let go now.
    for (auto& c : o.components_) {
        switch (c->kind()) {
            case ComponentKind::RigidBody: physics_->Detach(static_cast<RigidBody&>(*c)); break;
            case ComponentKind::Collider: physics_->Detach(static_cast<Collider&>(*c)); break;
            case ComponentKind::SoundSource: audio_->Forget(static_cast<SoundSource&>(*c)); break;
            case ComponentKind::Camera: std::erase(cameras_, static_cast<Camera*>(c.get())); break;
            default: break;
        }
    }
    if (!o.tag_.empty() && std::find(sweptTags_.begin(), sweptTags_.end(), o.tag_) == sweptTags_.end())
        sweptTags_.push_back(o.tag_);
    // Also what ends the loop over the children above: each destroyed child takes itself off its
    // parent's list.
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
    // The object leaves objects_ (its last owner) at the next compaction, so
    // weak references to it read as empty from then on.
}

// Registers the cover for good, not just for one showing: held() checks its activity each time, so
// hiding it resumes the game and showing it again holds it.
void Engine::HoldWhileShown(SceneObject& cover) {
    std::erase_if(covers_, [](const ObjectRef& c) { return !c; });
    covers_.push_back(cover.ref());
}

bool Engine::held() const {
    for (const ObjectRef& c : covers_)
        if (c && c->IsActive()) return true;
    return false;
}

// Compares roots, so a cover must be a root object; with a parent it would hold the game while its
// own behaviours never ran.
bool Engine::UnderCover(const SceneObject& o) const {
    const SceneObject* root = &o;
    while (root->parent()) root = root->parent();
    for (const ObjectRef& c : covers_)
        if (c.get() == root) return true;
    return false;
}

void Engine::RunHeldFrame(double realFrameTime) {
    if (inputHook_) inputHook_(*this);
    realFrameTime_ = std::clamp(realFrameTime, 0.0, kMaxFrameTime);
    // Game time does not move, so the cover's behaviours must time themselves by RealFrameTime().
    frameDelta_ = 0;
    RunPendingStartUps(true);
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->startedUp_ && b->IsActiveAndEnabled() && UnderCover(b->object())) b->FrameUpdate();
    }
    // Game time stands still, so only removals asked for at once fall due.
    ProcessRemovals();
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        if (!LoadSceneNow(index)) Log::Write("Scene " + std::to_string(index) + " failed to load.");
    }
    for (auto& hook : frameEndHooks_) hook(*this);
}

void Engine::RunFrame(double realFrameTime) {
    // A held frame moves no game time: it stays out of the profile.
    if (held()) {
        RunHeldFrame(realFrameTime);
        return;
    }
    profile_.BeginFrame();
    ++frameCount_;
    // Cleared at the start rather than the end, so that the frame-end hooks can still draw this
    // frame's lines.
    debugLines_.clear();
    if (inputHook_) inputHook_(*this);
    profile_.Lap(FramePhase::Input);

    // A stall of 2 s counts as 1/3 s, which at time scale 0.5 moves game time by 1/6 s. Negative
    // times count as zero.
    realFrameTime_ = std::clamp(realFrameTime, 0.0, kMaxFrameTime);
    double scaled = realFrameTime_ * double(timeScale_);
    frameDelta_ = float(scaled);
    gameTime_ += scaled;

    PhysicsPhase();

    // Needed besides the run in each physics step: a short frame may have no step, and the last
    // step may have created objects.
    RunPendingStartUps();
    profile_.Lap(FramePhase::StartUps);
    size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->startedUp_ && b->IsActiveAndEnabled()) b->FrameUpdate();
    }
    profile_.Lap(FramePhase::FrameUpdates);

    routines_->ResumeDue(gameTime_, frameCount_);
    profile_.Lap(FramePhase::Routines);

    // Behaviours attached during the updates or routines are in this count, but are skipped until
    // they have started up.
    count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->startedUp_ && b->IsActiveAndEnabled()) b->LateUpdate();
    }
    profile_.Lap(FramePhase::LateUpdates);

    ProcessRemovals();
    // A load that fails is logged and not tried again, since the request is cleared when loading
    // begins.
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        if (!LoadSceneNow(index)) Log::Write("Scene " + std::to_string(index) + " failed to load.");
    }
    profile_.Lap(FramePhase::Removals);
    // The sound hears the time scale the frame ended with, as the picture does.
    audio_->SetTimeScale(timeScale_);

    for (auto& hook : frameEndHooks_) hook(*this);
    profile_.Lap(FramePhase::FrameEnd);
    profile_.EndFrame();
}

void Engine::RunFrames(int count, double realFrameTime) {
    for (int i = 0; i < count; ++i) RunFrame(realFrameTime);
}

// The slack keeps rounding from adding a frame: 1 s at 1/60 s and time scale 1 takes 60 frames,
// not 61. Game time must be advancing, with a positive frame time and time scale, for the end to
// be reached.
void Engine::RunFor(double seconds, double realFrameTime) {
    double end = gameTime_ + seconds - kTimeSlack;
    // Held, game time stands still: there is nothing to run for.
    while (gameTime_ < end && !held()) RunFrame(realFrameTime);
}

void Engine::DrawDebugLine(Vec2 from, Vec2 to, Color color) {
    debugLines_.push_back({from, to, color});
}

void Engine::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) layerNames_[size_t(layer)] = std::move(name);
}

// Unnamed layers are passed over, so an empty name gives -1 instead of the first unnamed layer.
int Engine::LayerIndex(std::string_view name) const {
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name) return int(i);
    return -1;
}

const std::string& Engine::LayerName(int layer) const {
    // Static, so that the reference returned for a layer out of range stays valid.
    static const std::string none;
    return layer >= 0 && layer < kLayerCount ? layerNames_[size_t(layer)] : none;
}

}  // namespace engine
