#pragma once
// The main menu: brings the progress store into shape for the arenas at every
// start-up, shows the high score and the coins, switches screens and shop
// tabs, starts a round in a random arena, runs the shop and the feedback
// screen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/SoundSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "sdk/BackgroundMail.h"

namespace game {

class AdController;

class MainMenuController : public engine::Behaviour {
private:
    std::vector<engine::SoundSource*> audioSources;
    engine::Ref<AdController> adController;
    int coin = 0;
    int highscore = 0;
    engine::ObjectRef mainMenuScreen;
    engine::ObjectRef shopScreen;
    engine::ObjectRef howToPlayScreen;
    engine::ObjectRef gunsTab;
    engine::ObjectRef bulletsTab;
    engine::ObjectRef powerupsTab;
    engine::ObjectRef skinsTab;
    engine::ObjectRef bugScreen;

public:
    std::vector<engine::Picture> backgrounds;
    engine::Ref<engine::Image> mainMenuBackground;
    engine::Ref<engine::Image> shopBackground;
    engine::Ref<engine::Label> highscoreText;
    engine::Ref<engine::Label> coinText;
    engine::Ref<engine::Label> coinText2;
    engine::Ref<engine::Button> gunsButton;
    engine::Ref<engine::Button> bulletsButton;
    engine::Ref<engine::Button> powerupsButton;
    engine::Ref<engine::Button> skinsTabButton;
    engine::Ref<engine::Button> bullet;
    engine::Ref<engine::Button> explosionBullet;
    engine::Ref<engine::Button> jump;
    engine::Ref<engine::Button> doubleJump;
    engine::Ref<engine::Button> notRegen;
    engine::Ref<engine::Button> regen;
    std::vector<engine::Ref<engine::Button>> weaponsButton;
    std::vector<engine::Ref<engine::Label>> weaponsText;
    std::vector<engine::Ref<engine::Button>> skinsButton;
    std::vector<engine::Ref<engine::Label>> skinsText;
    engine::Ref<engine::TextField> bodyText;
    engine::Ref<engine::Label> thanksText;
    // Says why the shop refused the last press; empty otherwise.
    engine::Ref<engine::Label> shopMessage;

    void StartUp() override;
    void FrameUpdate() override;

    // Screens and tabs.
    void Play();
    void Shop();
    void HowToPlay();
    void GunsTab();
    void BulletsTab();
    void PowerupsTab();
    void SkinsTab();
    void Back();

    // Shop.
    void WeaponsShop(int weaponId);
    void SkinsShop(int skinId);
    void ShopItem(int index);
    void EarnCoin();
    static constexpr const char* kNoAdvertYet = "AD NOT READY: TRY AGAIN";
    static constexpr double kNoAdvertYetSeconds = 2;

    // Feedback.
    void Bug();
    void SendMail();

    static void Declare(engine::Declaration<MainMenuController>& d);

private:
    void Click();
    void ShowBackground();
    void ApplyStoredPurchases();
    void ApplyStoredChoices();
    void PrepareFirstRun();
    void OpenTab(int page);
    // The price on a label, or nothing (and a log line) for a label that
    // holds anything but a decimal whole number.
    std::optional<int> Price(const engine::Ref<engine::Label>& label, const char* what, int slot) const;
    void ChooseSkin(int skinId);
    // Greys what the balance or the health budget cannot have now.
    void DimOutOfReach();
    void Refuse(std::string why);
    // Says why a press on an owned or chosen item does nothing.
    void ExplainRefusedPresses();
    // Shows the outcome of the mail being sent, once it is over.
    void ShowMailOutcome(const sdk::MailOutcome& outcome);
    // Adds to the health budget unless that would reach the limit.
    bool Commit(int cost);
    void GiveBack(int cost);

    // "Watch an ad" pressed before the next advert has loaded says so on its
    // own caption for a moment, then the caption comes back.
    void SayNoAdvertYet();
    void RestoreEarnCoinsCaption();
    engine::Ref<engine::Button> earnCoinsButton_;
    std::string earnCoinsCaption_;
    double earnCoinsNoticeUntil_ = -1;

    // The feedback mail under way, if any.
    std::unique_ptr<sdk::BackgroundMail> sending_;
};

}  // namespace game
