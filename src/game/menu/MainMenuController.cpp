/*
 * Runs the main menu and its shop over the values in ProgressStore. StartUp turns those values
 * into button and label state, and each press then arrives through an operation registered at the
 * bottom. A price label is part of the shop's state: its text is the price charged, and once blank
 * it means the item is owned. Power-up and bullet choices share one running health total under
 * key::shop, which Commit keeps below the tuning budget. FrameUpdate re-reads the coins, renews
 * the dimming and finishes what outlasts a press: the advert notice and a mail being sent.
 */
#include "game/menu/MainMenuController.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/RefusalTexts.h"
#include "game/services/AdController.h"
#include "game/services/LeaderboardController.h"
#include "sdk/FeedbackMail.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace stored = world::contract::stored;
namespace tag = world::contract::tag;

namespace {

// An empty reference is skipped here and in the helpers below, so callers can name a button,
// screen or label without testing it first.
void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (button) button->interactable = on;
}

void Show(const engine::ObjectRef& object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetText(const engine::Ref<engine::Label>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// A missing label counts as empty, so the shop treats its item as owned, and code past this test
// can use the label without a null check.
bool IsEmpty(const engine::Ref<engine::Label>& label) {
    return !label || label->text().empty();
}

engine::ObjectRef Find(engine::Engine& e, std::string_view t) {
    auto* found = e.FindWithTag(t);
    return found ? found->ref() : engine::ObjectRef{};
}

// Coin and health sums are worked out in 64 bits and brought back into range here: 2147483647 + 5
// becomes 2147483647 instead of overflowing.
int32_t ClampToInt(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The whole text has to be one number. "250" gives 250, while "250 ", "+250", "12a", an empty text
// and a number too large for int all give nothing.
std::optional<int> ParsePrice(const std::string& text) {
    int price = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
    if (error == std::errc{} && end == text.data() + text.size() && !text.empty()) return price;
    return std::nullopt;
}

// The power-ups' health costs add up below this.
int32_t BudgetLimit() {
    return world::Tuning::Current().healthBudget;
}

}  // namespace

void MainMenuController::StartUp() {
    audioSources = object().GetAll<engine::SoundSource>();
    if (auto* ads = engine().FindWithTag(tag::AdController)) adController = ads->GetRef<AdController>();
    ShowBackground();
    // Both counts follow the lengths of the button lists, so a button added to a list changes the
    // stored count at the next start.
    ProgressStore::WriteInt(key::SkinCount, int32_t(skinsButton.size()));
    ProgressStore::WriteInt(key::WeaponCount, int32_t(weaponsButton.size()));

    // These handles have to be filled before the Show calls further down, which silently skip an
    // empty one and would leave its screen visible.
    mainMenuScreen = Find(engine(), tag::MainMenuScreen);
    shopScreen = Find(engine(), tag::ShopScreen);
    howToPlayScreen = Find(engine(), tag::HowToPlayScreen);
    bugScreen = Find(engine(), tag::BugScreen);
    gunsTab = Find(engine(), tag::GunsTab);
    bulletsTab = Find(engine(), tag::BulletsTab);
    powerupsTab = Find(engine(), tag::PowerupsTab);
    skinsTab = Find(engine(), tag::SkinTab);

    coin = ProgressStore::ReadInt(key::Coin);
    highscore = ProgressStore::ReadInt(key::HighScore);
    // The stored high score is handed over at each start of the menu, whether or not it has
    // changed since the last one.
    if (auto* board = engine().FindWithTag(tag::LeaderboardController))
        if (auto* leaderboard = board->Get<LeaderboardController>()) leaderboard->AddScore(int64_t(highscore));

    ApplyStoredPurchases();
    // The starting pistol is never for sale, and the shop opens on weapons.
    if (!weaponsButton.empty()) SetInteractable(weaponsButton[0], false);
    // A disabled tab button marks the open page, the rule OpenTab keeps later. The weapons page is
    // accordingly the one tab page not hidden below.
    SetInteractable(gunsButton, false);

    Show(bulletsTab, false);
    Show(bugScreen, false);
    Show(powerupsTab, false);
    Show(shopScreen, false);
    Show(howToPlayScreen, false);
    Show(skinsTab, false);

    SetText(highscoreText, "HIGHSCORE : " + std::to_string(highscore));
    ApplyStoredChoices();
    PrepareFirstRun();
    ExplainRefusedPresses();
}

// One fixed reason per button is enough, because weapons are disabled only when owned and the
// other buttons only when they are the current choice.
void MainMenuController::ExplainRefusedPresses() {
    auto explain = [this](const engine::Ref<engine::Button>& button, std::string why) {
        // The callback holds a reference it can test instead of a bare `this`, and its own copy of
        // the text, since `why` ends with this call.
        if (button)
            button->onRefused = [menu = RefTo(this), why] {
                if (menu) menu->Refuse(why);
            };
    };
    for (size_t i = 0; i < weaponsButton.size(); ++i)
        explain(weaponsButton[i], i == 0 ? refusal::kAlreadyOwned : refusal::kAlreadyBought);
    for (const auto& skin : skinsButton) explain(skin, refusal::kAlreadyChosen);
    for (const auto* item : {&bullet, &explosionBullet, &jump, &doubleJump, &notRegen, &regen})
        explain(*item, refusal::kAlreadyChosen);
}

void MainMenuController::ShowBackground() {
    if (backgrounds.empty()) return;
    // The upper bound is excluded, so four pictures give 0..3. One draw serves both screens, which
    // keeps the menu and the shop on the same background.
    const auto& picture = backgrounds[size_t(engine().random().Range(0, int(backgrounds.size())))];
    if (mainMenuBackground) mainMenuBackground->picture = picture;
    if (shopBackground) shopBackground->picture = picture;
}

// Blanking the label matters as much as disabling the button: WeaponsShop and DimOutOfReach judge
// by the label and do not look at the stored purchase.
void MainMenuController::ApplyStoredPurchases() {
    for (size_t i = 0; i < weaponsButton.size(); ++i) {
        if (ProgressStore::ReadInt(key::Weapon(i)) != 1) continue;
        SetInteractable(weaponsButton[i], false);
        if (i < weaponsText.size()) SetText(weaponsText[i], "");
    }
}

// Disables the side of each pair that is in use. It never enables a button, so the other side
// keeps the state it already had.
void MainMenuController::ApplyStoredChoices() {
    SetInteractable(ProgressStore::ReadInt(key::doubleJump) == 1 ? doubleJump : jump, false);
    if (ProgressStore::ReadInt(key::regen) == 1) {
        SetInteractable(regen, false);
        engine::Log::Debug("Regen Interactable False.");
    } else {
        SetInteractable(notRegen, false);
        engine::Log::Debug("Notregen Interactable False.");
    }
    if (ProgressStore::ReadText(key::CurrentBullet).empty()) {
        SetInteractable(bullet, false);
        ProgressStore::WriteText(key::CurrentBullet, stored::bullet);
    }
    if (ProgressStore::ReadText(key::CurrentGun).empty()) ProgressStore::WriteText(key::CurrentGun, stored::glock);
    for (size_t i = 0; i < skinsButton.size(); ++i) {
        if (ProgressStore::ReadInt(key::SkinID) == int32_t(i)) SetInteractable(skinsButton[i], false);
        if (ProgressStore::ReadInt(key::Skin(i)) == 1 && i < skinsText.size()) SetText(skinsText[i], "");
    }
    // Any stored text other than the plain bullet counts as explosive. The default therefore has
    // to be written above first, or a store without a choice would have both buttons disabled.
    SetInteractable(ProgressStore::ReadText(key::CurrentBullet) == stored::bullet ? bullet : explosionBullet, false);
}

void MainMenuController::PrepareFirstRun() {
    // A store without this flag is treated as a new player even if NewPlayer was already 1. Once
    // both flags are 1, the method changes nothing.
    if (ProgressStore::ReadInt(key::Debuging) == 0) {
        ProgressStore::WriteInt(key::NewPlayer, 0);
        ProgressStore::WriteInt(key::Debuging, 1);
    }
    if (ProgressStore::ReadInt(key::NewPlayer) == 0) {
        ProgressStore::WriteInt(key::shop, 0);
        ProgressStore::WriteInt(key::regen, 0);
        // ApplyStoredChoices has already set this pair from the earlier stored value, so the
        // buttons are set again to match the 0 just written.
        SetInteractable(regen, true);
        SetInteractable(notRegen, false);
        ProgressStore::WriteInt(key::NewPlayer, 1);
    }
}

void MainMenuController::FrameUpdate() {
    SetText(coinText, std::to_string(ProgressStore::ReadInt(key::Coin)));
    SetText(coinText2, std::to_string(ProgressStore::ReadInt(key::Coin)));
    // Refreshed before DimOutOfReach, which compares prices with it. Coins that other code puts in
    // the store thus count from the next frame on.
    coin = ProgressStore::ReadInt(key::Coin);
    DimOutOfReach();
    // A negative time means no notice is showing.
    if (earnCoinsNoticeUntil_ >= 0 && engine().Time() >= earnCoinsNoticeUntil_) RestoreEarnCoinsCaption();
    if (sending_) {
        if (auto outcome = sending_->Poll()) {
            // Clearing this is what lets SendMail take another press.
            sending_.reset();
            ShowMailOutcome(*outcome);
        }
    }
}

// Only the look changes here. The shop operations make their own checks and tell the player what
// is lacking.
void MainMenuController::DimOutOfReach() {
    auto dimIfDear = [this](const engine::Ref<engine::Button>& button, const engine::Ref<engine::Label>& label) {
        if (!button) return;
        // A blank or unreadable label gives no price and leaves the button bright. With 100 coins
        // a price of 100 stays bright and 101 is dimmed.
        auto price = label ? ParsePrice(label->text()) : std::nullopt;
        button->dimmed = price && coin < *price;
    };
    for (size_t i = 0; i < weaponsButton.size() && i < weaponsText.size(); ++i)
        dimIfDear(weaponsButton[i], weaponsText[i]);
    for (size_t i = 0; i < skinsButton.size() && i < skinsText.size(); ++i) dimIfDear(skinsButton[i], skinsText[i]);
    int32_t budget = ProgressStore::ReadInt(key::shop);
    const world::Tuning& tuning = world::Tuning::Current();
    // Only the costly side of each pair is listed, as choosing the other side gives health back.
    const std::pair<engine::Ref<engine::Button>*, int> costly[] = {{&doubleJump, tuning.doubleJumpCost},
                                                                   {&regen, tuning.regenerationCost},
                                                                   {&explosionBullet, tuning.explosiveBulletCost}};
    // The same limit as in Commit, tried without writing anything. The choice already in use is
    // not interactable and is never dimmed, since its cost is already in the total.
    for (auto [button, cost] : costly)
        if (*button) (*button)->dimmed = (*button)->interactable && int64_t(budget) + cost >= BudgetLimit();
}

// An empty text clears the message, which is how a successful purchase, a tab change and Back
// remove an old refusal.
void MainMenuController::Refuse(std::string why) {
    SetText(shopMessage, std::move(why));
}

void MainMenuController::Click() {
    if (!audioSources.empty()) audioSources[world::contract::sound::MenuClick]->Play();
}

void MainMenuController::Play() {
    Click();
    // The upper bound is excluded, so the 1 is added to let the last arena be drawn too.
    engine().LoadScene(engine().random().Range(world::contract::kFirstArena, world::contract::kLastArena + 1));
}

void MainMenuController::Shop() {
    Click();
    Show(mainMenuScreen, false);
    Show(shopScreen, true);
}

void MainMenuController::HowToPlay() {
    Click();
    Show(howToPlayScreen, true);
    Show(mainMenuScreen, false);
}

// The numbers passed by these four operations are positions in OpenTab's arrays.
void MainMenuController::GunsTab() {
    OpenTab(0);
}
void MainMenuController::BulletsTab() {
    OpenTab(1);
}
void MainMenuController::PowerupsTab() {
    OpenTab(2);
}
void MainMenuController::SkinsTab() {
    OpenTab(3);
}

void MainMenuController::OpenTab(int page) {
    Click();
    // Both arrays must keep the same order, because one index picks the page to show and the
    // button to disable.
    const engine::ObjectRef* pages[] = {&gunsTab, &bulletsTab, &powerupsTab, &skinsTab};
    const engine::Ref<engine::Button>* buttons[] = {&gunsButton, &bulletsButton, &powerupsButton, &skinsTabButton};
    for (int i = 0; i < 4; ++i) Show(*pages[i], i == page);
    for (int i = 0; i < 4; ++i) SetInteractable(*buttons[i], i != page);
    Refuse("");
}

// Serves the shop, the instructions and the feedback screen alike: it hides all three, so nothing
// has to remember which one was open.
void MainMenuController::Back() {
    Click();
    Show(mainMenuScreen, true);
    Show(shopScreen, false);
    Show(howToPlayScreen, false);
    Show(bugScreen, false);
    Refuse("");
}

// The label must be set; callers make sure with IsEmpty. An unreadable price is logged with its
// slot, and the caller then stops before any coins are taken.
std::optional<int> MainMenuController::Price(const engine::Ref<engine::Label>& label, const char* what,
                                             int slot) const {
    const std::string& text = label->text();
    if (auto price = ParsePrice(text)) return price;
    engine::Log::Write(std::string("Shop: the price label of ") + what + " " + std::to_string(slot) +
                       " is not a whole number: \"" + text + "\"");
    return std::nullopt;
}

// Buys a weapon without equipping it: the current gun in the store is left as it was.
void MainMenuController::WeaponsShop(int weaponId) {
    Click();
    // Both lists are indexed below, so the shorter one sets the limit: six buttons with five
    // labels accept 0..4.
    if (weaponId < 0 || size_t(weaponId) >= std::min(weaponsButton.size(), weaponsText.size())) return;
    const auto& label = weaponsText[size_t(weaponId)];
    // An empty label is a weapon already owned.
    if (IsEmpty(label)) return;
    auto price = Price(label, "weapon", weaponId);
    if (!price) return;
    // Having exactly the price is enough. With 70 coins and a price of 100, the refusal is given
    // the missing 30.
    if (coin < *price) return Refuse(refusal::NotEnoughCoins(ClampToInt(int64_t(*price) - coin)));
    Refuse("");
    // FrameUpdate overwrites this member from the store, so the payment lasts only because the new
    // total is written to key::Coin below.
    coin = ClampToInt(int64_t(coin) - *price);
    ProgressStore::WriteInt(key::Weapon(weaponId), 1);
    ProgressStore::WriteInt(key::Coin, coin);
    SetText(label, "");
    SetInteractable(weaponsButton[size_t(weaponId)], false);
}

// A blank label means the skin is owned and is put on for free; otherwise one press both buys it
// and puts it on.
void MainMenuController::SkinsShop(int skinId) {
    Click();
    if (skinId < 0 || size_t(skinId) >= std::min(skinsButton.size(), skinsText.size())) return;
    const auto& label = skinsText[size_t(skinId)];
    if (IsEmpty(label)) {
        ProgressStore::WriteInt(key::SkinID, skinId);
    } else {
        auto price = Price(label, "skin", skinId);
        // Leaving here or at the coin check skips ChooseSkin, so the current skin stays selected.
        if (!price) return;
        if (coin < *price) return Refuse(refusal::NotEnoughCoins(ClampToInt(int64_t(*price) - coin)));
        coin = ClampToInt(int64_t(coin) - *price);
        ProgressStore::WriteInt(key::Coin, coin);
        ProgressStore::WriteInt(key::SkinID, skinId);
        ProgressStore::WriteInt(key::Skin(skinId), 1);
        SetText(label, "");
    }
    Refuse("");
    ChooseSkin(skinId);
}

// Enables every skin but the chosen one, bought or not; whether it can be paid for is left to
// SkinsShop.
void MainMenuController::ChooseSkin(int skinId) {
    for (size_t i = 0; i < skinsButton.size(); ++i) SetInteractable(skinsButton[i], i != size_t(skinId));
}

namespace {

// One shop item: its power-up's health cost, paid (1) or given back (-1),
// the choice it stores and the pair of buttons whose disabled side marks the
// choice.
struct Item {
    // Matched against the argument of ShopItem; it is not a position in kItems.
    int index;
    // A pointer to the tuning member, not a number, so the cost is read from the current tuning at
    // each press.
    int32_t world::Tuning::*cost;
    int sign;
    std::string_view key;
    int intValue;
    std::string_view textValue;  // set for the bullet kind, a text key
    engine::Ref<engine::Button> MainMenuController::*chosen;
    engine::Ref<engine::Button> MainMenuController::*other;
};

// Rows work in pairs on one key: 10 pays for the double jump and 11 gives it back, 12 and 13 do so
// for regeneration, 14 and 9 for the explosive bullet. Both rows of a pair must name the same
// cost, or switching back and forth would shift the health total.
const Item kItems[] = {
    {9, &world::Tuning::explosiveBulletCost, -1, key::CurrentBullet, 0, stored::bullet, &MainMenuController::bullet,
     &MainMenuController::explosionBullet},
    {10,
     &world::Tuning::doubleJumpCost,
     1,
     key::doubleJump,
     1,
     {},
     &MainMenuController::doubleJump,
     &MainMenuController::jump},
    {11,
     &world::Tuning::doubleJumpCost,
     -1,
     key::doubleJump,
     0,
     {},
     &MainMenuController::jump,
     &MainMenuController::doubleJump},
    {12,
     &world::Tuning::regenerationCost,
     1,
     key::regen,
     1,
     {},
     &MainMenuController::regen,
     &MainMenuController::notRegen},
    {13,
     &world::Tuning::regenerationCost,
     -1,
     key::regen,
     0,
     {},
     &MainMenuController::notRegen,
     &MainMenuController::regen},
    {14, &world::Tuning::explosiveBulletCost, 1, key::CurrentBullet, 0, stored::explosionBullet,
     &MainMenuController::explosionBullet, &MainMenuController::bullet},
};

}  // namespace

void MainMenuController::ShopItem(int index) {
    Click();
    const Item* item = nullptr;
    for (const auto& candidate : kItems)
        if (candidate.index == index) item = &candidate;
    if (!item) return;
    int32_t cost = world::Tuning::Current().*(item->cost);
    // Payment comes before anything is stored, so a refused choice leaves the store and both
    // buttons as they were.
    if (item->sign > 0) {
        if (!Commit(cost))
            return Refuse(
                refusal::NotEnoughHealth(ClampToInt(int64_t(BudgetLimit()) - ProgressStore::ReadInt(key::shop))));
    } else {
        GiveBack(cost);
    }
    if (!item->textValue.empty())
        ProgressStore::WriteText(item->key, item->textValue);
    else
        ProgressStore::WriteInt(item->key, item->intValue);
    // The stored choice is not consulted above, so disabling the chosen side is what keeps one
    // cost from being counted twice in a row.
    SetInteractable(this->*(item->chosen), false);
    SetInteractable(this->*(item->other), true);
    Refuse("");
}

// Writes the new total, reads it back and restores the old one if the limit is reached. The total
// must stay below the limit: with a limit of 100 and 60 spent, a cost of 39 is kept at 99, while
// 40 makes 100 and is undone.
bool MainMenuController::Commit(int cost) {
    int32_t before = ProgressStore::ReadInt(key::shop);
    ProgressStore::WriteInt(key::shop, ClampToInt(int64_t(before) + cost));
    if (ProgressStore::ReadInt(key::shop) < BudgetLimit()) return true;
    ProgressStore::WriteInt(key::shop, before);
    return false;
}

// Reverses an earlier Commit of the same cost: 75 spent with a cost of 40 goes back to 35.
void MainMenuController::GiveBack(int cost) {
    ProgressStore::WriteInt(key::shop, ClampToInt(int64_t(ProgressStore::ReadInt(key::shop)) - cost));
}

// No coins are added here; a change to the stored coins reaches the screen through FrameUpdate.
void MainMenuController::EarnCoin() {
    if (!adController) return;
    if (adController->ShowRewardedBasedVideo())
        RestoreEarnCoinsCaption();
    else
        SayNoAdvertYet();
}

void MainMenuController::SayNoAdvertYet() {
    // The button is not a declared field, so it is looked for among the direct children of the
    // main menu by the operation it calls. The search stops being repeated once it succeeds, which
    // also keeps a second press from saving the notice as the original caption.
    if (!earnCoinsButton_ && mainMenuScreen) {
        for (size_t i = 0; i < mainMenuScreen->ChildCount(); ++i) {
            auto* button = mainMenuScreen->Child(i)->Get<engine::Button>();
            if (button && button->onClick.operation && button->onClick.operation->name == "EarnCoin") {
                earnCoinsButton_ = button->RefTo(button);
                earnCoinsCaption_ = button->caption;
            }
        }
    }
    if (!earnCoinsButton_) return;
    earnCoinsButton_->caption = kNoAdvertYet;
    // Pressing again while the notice is up moves its end further away.
    earnCoinsNoticeUntil_ = engine().Time() + kNoAdvertYetSeconds;
}

// Harmless to call with no notice up: the caption is touched only while an end time is set, and -1
// then keeps FrameUpdate from restoring it again.
void MainMenuController::RestoreEarnCoinsCaption() {
    if (earnCoinsButton_ && earnCoinsNoticeUntil_ >= 0) earnCoinsButton_->caption = earnCoinsCaption_;
    earnCoinsNoticeUntil_ = -1;
}

void MainMenuController::Bug() {
    Click();
    Show(mainMenuScreen, false);
    Show(bugScreen, true);
}

void MainMenuController::SendMail() {
    // One mail at a time: a press while one is under way is not taken.
    if (sending_) return;
    // A missing input field is handled like an empty message: the player is asked for text and no
    // mail is started.
    std::string body = bodyText ? bodyText->text : std::string();
    if (body.empty()) {
        SetText(thanksText, "Please write a message in body field.");
        return;
    }
    Click();
    // Off the main thread: a server that does not answer must not stop the frames.
    SetText(thanksText, "Sending...");
    // Holding this object also marks a mail as under way. FrameUpdate polls it and shows the
    // result.
    sending_ = std::make_unique<sdk::BackgroundMail>(std::move(body));
}

void MainMenuController::ShowMailOutcome(const sdk::MailOutcome& outcome) {
    if (outcome.ok) {
        SetText(thanksText, "Thank  you  for  feedback.");
        return;
    }
    // The detailed error goes to the log, while the player gets a general sentence.
    engine::Log::Write(outcome.error);
    SetText(thanksText, "There is an error. We will fix it as soon as possible!");
}

// The screens and tab pages are missing from these fields because StartUp finds them by tag.
void MainMenuController::Declare(engine::Declaration<MainMenuController>& d) {
    using M = MainMenuController;
    d.Field("backgrounds", &M::backgrounds);
    d.Field("mainMenuBackground", &M::mainMenuBackground);
    d.Field("shopBackground", &M::shopBackground);
    d.Field("highscoreText", &M::highscoreText);
    d.Field("coinText", &M::coinText);
    d.Field("coinText2", &M::coinText2);
    d.Field("gunsButton", &M::gunsButton);
    d.Field("bulletsButton", &M::bulletsButton);
    d.Field("powerupsButton", &M::powerupsButton);
    d.Field("skinsTabButton", &M::skinsTabButton);
    d.Field("bullet", &M::bullet);
    d.Field("explosionBullet", &M::explosionBullet);
    d.Field("jump", &M::jump);
    d.Field("doubleJump", &M::doubleJump);
    d.Field("notRegen", &M::notRegen);
    d.Field("regen", &M::regen);
    d.Field("weaponsButton", &M::weaponsButton);
    d.Field("weaponsText", &M::weaponsText);
    d.Field("skinsButton", &M::skinsButton);
    d.Field("skinsText", &M::skinsText);
    d.Field("bodyText", &M::bodyText);
    d.Field("thanksText", &M::thanksText);
    d.Field("shopMessage", &M::shopMessage);
    d.Operation("Play", &M::Play);
    d.Operation("Shop", &M::Shop);
    d.Operation("HowToPlay", &M::HowToPlay);
    d.Operation("GunsTab", &M::GunsTab);
    d.Operation("BulletsTab", &M::BulletsTab);
    d.Operation("PowerupsTab", &M::PowerupsTab);
    d.Operation("SkinsTab", &M::SkinsTab);
    d.Operation("Back", &M::Back);
    d.Operation("WeaponsShop", &M::WeaponsShop);
    d.Operation("SkinsShop", &M::SkinsShop);
    d.Operation("ShopItem", &M::ShopItem);
    // SayNoAdvertYet searches for this exact name, so a rename has to be made in both places.
    d.Operation("EarnCoin", &M::EarnCoin);
    d.Operation("Bug", &M::Bug);
    d.Operation("SendMail", &M::SendMail);
}

}  // namespace game
