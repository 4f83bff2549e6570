#pragma once
// The arena director: while the player is up it keeps one spawn cycle per
// enemy kind running (a spawn particle at a random spawn point, the enemy a
// second later, then a pause) and drops gun boxes and duck bombs from above
// at random intervals. It also owns the arena music switch and the restart
// and main-menu buttons.
#include <cstddef>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Picture.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"

namespace game {

class GameController final : public engine::Behaviour {
public:
    std::vector<engine::SoundSource*> audioSources;
    std::vector<engine::ObjectRef> enemieTransforms;
    int random = 0;
    int randomB = 0;
    int randomC = 0;
    int randomD = 0;
    int oldRandom = 0;
    int oldRandomB = 0;
    int oldRandomC = 0;
    int oldRandomD = 0;
    bool createEnemieControl = true;
    bool createEnemieBControl = true;
    bool createEnemieCControl = true;
    bool createEnemieDControl = true;
    bool createControl = true;
    bool duckControl = true;
    engine::Template enemie;
    engine::Template enemieB;
    engine::Template enemieC;
    engine::Template enemieD;
    engine::Template cloneParticle;
    engine::Template cloneParticleB;
    engine::Template cloneParticleC;
    engine::Template cloneParticleD;
    engine::Template gunBox;
    engine::Template duckObj;
    // The particle created last, by whichever kind: one holder for all four.
    engine::ObjectRef cloneParticleObj;
    engine::Picture mute;
    engine::Picture muted;
    engine::Ref<engine::Button> muteButton;

    void StartUp() override;
    void FrameUpdate() override;

    void CreateEnemie();
    void CreateEnemieB();
    void CreateEnemieC();
    void CreateEnemieD();
    engine::Routine CreateEnemieWithTime();
    engine::Routine CreateEnemieBWithTime();
    engine::Routine CreateEnemieCWithTime();
    engine::Routine CreateEnemieDWithTime();
    engine::Routine createGunBox();
    engine::Routine duck();

    void Mute();
    void Restart();
    void MainMenu();

    static void Declare(engine::Declaration<GameController>& d);

    // What tells one enemy kind's cycle from another's.
    struct Kind {
        bool GameController::*flag;
        int GameController::*current;
        int GameController::*previous;
        engine::Template GameController::*particle;
        engine::Template GameController::*enemy;
        size_t index;  // in world::kEnemyKinds, and so its spawn cycle's numbers in the tuning table
    };

private:
    bool SpawningAllowed();
    void StartCycle(const Kind& kind);
    engine::Routine EnemyCycle(Kind kind);
    engine::Routine DropCycle(bool GameController::*flag, engine::Template GameController::*what, int pauseFirst,
                              int pauseLast);
    int ChooseSpawnPoint(int& current, int& previous);
    engine::Vec3 SpawnPointPosition(int index) const;
    engine::ObjectRef Create(const engine::Template& t, engine::Vec3 position);
    void RemoveParticle(const engine::ObjectRef& particle);
    void RefreshMuteButton();
    void Click();
    void SetMusicVolume(float volume);

    bool reportedNoPlayer_ = false;
    bool reportedNoSpawnPoints_ = false;
};

}  // namespace game
