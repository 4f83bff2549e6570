#pragma once
// The engine: owns the scene's objects, runs the frame loop, keeps game time
// and the time scale, the timed routines, the random generator and the
// physics world.
//
// One frame (RunFrame):
//  1. input is sampled once (the input hook);
//  2. game time advances by the real frame time (capped at 1/3 s) times the
//     time scale; physics steps of 0.02 s run while the physics clock is
//     behind game time: pending start-ups, behaviours' physics steps, one
//     world step, then the contacts that began in that step;
//  3. pending start-ups, then frame updates;
//  4. routines whose wait has ended resume;
//  5. late updates;
//  6. removals that are due take effect, then a requested scene load;
//  7. end-of-frame hooks (rendering, the store's commit).
// Each phase's time goes into the frame profile (profile()).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/FrameProfile.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Behaviour;
class Animator;
class Camera;
class TrailRenderer;
struct BegunContact;
class AudioOutput;
class SoundSource;
class RoutineScheduler;
class EffectList;

struct DebugLine {
    Vec2 from, to;
    Color color;
};

class Engine {
public:
    static constexpr double kPhysicsStep = 0.02;
    static constexpr double kMaxFrameTime = 1.0 / 3.0;

    explicit Engine(uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- objects ----
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // A copy of a template at a world position and rotation.
    SceneObject& Instantiate(const Template& t, Vec3 position, Rotation rotation);
    // Removal takes effect at the end of the frame in which `delay` seconds of
    // game time have passed (at the end of this frame for 0).
    void Remove(SceneObject& object, double delay = 0);
    void KeepAcrossScenes(SceneObject& object);

    // Active objects by tag, through an index kept per tag.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // Every live object (roots and children), in creation order.
    std::vector<SceneObject*> AllObjects() const;
    size_t ObjectCount() const { return objects_.size(); }
    // The same objects as FindAllWithTag and AllObjects, in the same order,
    // handed to `visit` without making a list (a look every frame). `visit`
    // must not create or remove objects, nor change a tag.
    template <class Visit>
    void ForEachWithTag(std::string_view tag, Visit&& visit) const {
        auto it = byTag_.find(tag);
        if (it == byTag_.end()) return;
        for (SceneObject* o : it->second)
            if (o->IsActive()) visit(*o);
    }
    template <class Visit>
    void ForEachObject(Visit&& visit) const {
        for (const auto& o : objects_)
            if (o) visit(*o);
    }

    // ---- scenes ----
    // Builds scene `index` into the (emptied) engine; false when it failed.
    using SceneBuilder = std::function<bool(Engine&, int index)>;
    void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    // Replaces the running scene at the end of the frame; kept objects survive.
    // The new scene starts at time scale 1.
    void LoadScene(int index);
    // Loads at once (program start and tests); false when the builder failed.
    bool LoadSceneNow(int index);
    int ActiveSceneIndex() const { return sceneIndex_; }
    // Scene loads so far, the same scene loaded again counted too.
    uint64_t SceneLoads() const { return sceneLoads_; }

    // What the engine carries from one scene into the next: a run picked up
    // at a scene's load plays on as the whole run did when it starts from
    // this (and the same progress store).
    struct CarriedState {
        Random random;
        double gameTime = 0;
        double physicsTime = 0;
        uint64_t frameCount = 0;
        uint64_t physicsSteps = 0;
        uint64_t lastObjectId = 0;
        uint64_t lastRemovalSeq = 0;
        // Unknown when bodies outlived the old scene.
        std::optional<PhysicsWorld::CarriedState> physics;
    };
    // As the last load found it, the old scene gone and the new one not yet built.
    const CarriedState& StateAtLastLoad() const { return atLastLoad_; }
    // Loads at once, the engine then as `state` has it; false when the
    // state cannot be taken (its message is logged) or the builder failed.
    bool LoadSceneFrom(int index, const CarriedState& state);
    bool SceneLoadPending() const { return pendingScene_ >= 0; }

    Camera* MainCamera() const;
    // Every animation controller and trail renderer, in the order they were
    // added (the renderer advances them each frame).
    const std::vector<Animator*>& animators() const { return animators_; }
    const std::vector<TrailRenderer*>& trails() const { return trails_; }

    // ---- time ----
    // Game time: during a physics step the physics clock, else the frame's.
    double Time() const { return inPhysicsStep_ ? physicsTime_ : gameTime_; }
    // 0.02 inside a physics step; the scaled frame time otherwise.
    float DeltaTime() const { return inPhysicsStep_ ? float(kPhysicsStep) : frameDelta_; }
    float PhysicsStepTime() const { return float(kPhysicsStep); }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s; }
    double RealFrameTime() const { return realFrameTime_; }
    uint64_t FrameCount() const { return frameCount_; }

    // A frame; while the game is held (below), a held frame.
    void RunFrame(double realFrameTime);
    // Runs `count` frames of a fixed real frame time.
    void RunFrames(int count, double realFrameTime = 1.0 / 60.0);
    // Runs frames until at least `seconds` of game time have passed, or the
    // game is held.
    void RunFor(double seconds, double realFrameTime = 1.0 / 60.0);

    // ---- holding the game ----
    // While `cover` (a root object, say a full-screen advert) lives and is
    // active, the game stands still as in a pause: a frame samples input,
    // then runs only the start-ups and frame updates of the cover's own
    // behaviours (its object and children), the removals and scene load it
    // asked for, and the end-of-frame hooks. No game time, physics, timed
    // routines or other behaviours run, and the frame count stays.
    void HoldWhileShown(SceneObject& cover);
    bool held() const;

    // Where the frames' time went, by phase.
    FrameProfile& profile() { return profile_; }
    const FrameProfile& profile() const { return profile_; }

    // ---- services ----
    Random& random() { return random_; }
    PhysicsWorld& physics() { return *physics_; }
    RoutineScheduler& routines() { return *routines_; }
    AudioOutput& audio() { return *audio_; }
    // Drawn-only effects (sparks, bursts, the screen's look); emptied with
    // each scene.
    EffectList& effects() { return *effects_; }
    const EffectList& effects() const { return *effects_; }
    void SetAudioOutput(std::unique_ptr<AudioOutput> out);

    // Hooks: sampled input at the start of each frame; end of frame.
    void SetInputHook(std::function<void(Engine&)> hook) { inputHook_ = std::move(hook); }
    void AddFrameEndHook(std::function<void(Engine&)> hook) { frameEndHooks_.push_back(std::move(hook)); }

    // Debug lines drawn this frame (shown only in the debug view).
    void DrawDebugLine(Vec2 from, Vec2 to, Color color = {1, 1, 1, 1});
    const std::vector<DebugLine>& debugLines() const { return debugLines_; }

    // Index of names of layers 0 to kLayerCount - 1 (set by the world contract).
    void SetLayerName(int layer, std::string name);
    int LayerIndex(std::string_view name) const;  // -1 when unknown
    const std::string& LayerName(int layer) const;

    // ---- engine-internal ----
    void OnComponentAttached(Component& c);
    void OnTagChanged(SceneObject& o, const std::string& oldTag);
    void OnActiveChanged(SceneObject& o);
    uint64_t NextObjectId() { return ++lastObjectId_; }

private:
    void RunPendingStartUps(bool coversOnly = false);
    void RunHeldFrame(double realFrameTime);
    bool UnderCover(const SceneObject& o) const;
    void PhysicsPhase();
    void DeliverContacts();
    void ProcessRemovals();
    void DestroyObject(SceneObject& o);
    void SweepDestroyed();
    void CompactObjects();
    void ClearScene();
    bool LoadSceneAfter(int index, const CarriedState* from);

    struct PendingRemoval {
        std::weak_ptr<SceneObject> object;
        double dueTime;
        uint64_t seq;  // order of asking
        // Heap order: the earliest due (then the first asked) on top.
        static bool Later(const PendingRemoval& a, const PendingRemoval& b) {
            return a.dueTime != b.dueTime ? a.dueTime > b.dueTime : a.seq > b.seq;
        }
    };

    Random random_;
    FrameProfile profile_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<EffectList> effects_;

    std::vector<std::shared_ptr<SceneObject>> objects_;
    // Looked up by a string_view several times a frame: no string is made
    // for a lookup.
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view tag) const noexcept { return std::hash<std::string_view>{}(tag); }
    };
    std::unordered_map<std::string, std::vector<SceneObject*>, TagHash, std::equal_to<>> byTag_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Camera*> cameras_;
    std::vector<Animator*> animators_;
    std::vector<TrailRenderer*> trails_;
    std::vector<Behaviour*> pendingStart_;
    std::vector<SoundSource*> pendingSounds_;  // sources that play when their scene starts
    std::vector<PendingRemoval> removals_;     // a heap, see PendingRemoval::Later
    uint64_t lastRemovalSeq_ = 0;
    std::vector<std::string> sweptTags_;  // tags of objects destroyed since the last sweep
    std::vector<DebugLine> debugLines_;
    std::vector<BegunContact> delivering_;  // this step's begun contacts
    std::vector<std::string> layerNames_;
    std::vector<ObjectRef> covers_;

    SceneBuilder sceneBuilder_;
    std::function<void(Engine&)> inputHook_;
    std::vector<std::function<void(Engine&)>> frameEndHooks_;

    int sceneIndex_ = -1;
    int pendingScene_ = -1;
    uint64_t sceneLoads_ = 0;
    CarriedState atLastLoad_;
    double gameTime_ = 0;
    double physicsTime_ = 0;
    double realFrameTime_ = 0;
    float frameDelta_ = 0;
    float timeScale_ = 1;
    bool inPhysicsStep_ = false;
    uint64_t frameCount_ = 0;
    uint64_t physicsSteps_ = 0;
    uint64_t lastObjectId_ = 0;
};

}  // namespace engine
