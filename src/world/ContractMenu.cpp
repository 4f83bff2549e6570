// What the menu scene must hold for the menu, the shop and the services.
#include "world/ContractRun.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace world {

namespace tag = contract::tag;

namespace {

const std::string kMenuStart = "MainMenuController looks it up at start-up";

// Item buttons of the shop and the item number each one passes.
struct ShopItemButton {
    const char* field;
    int item;
};
// The number is the argument the button must pass: the one in field 'bullet' has to call ShopItem
// with 9, and 10 there is reported.
constexpr ShopItemButton kShopItems[] = {
    {"bullet", 9}, {"doubleJump", 10}, {"jump", 11}, {"regen", 12}, {"notRegen", 13}, {"explosionBullet", 14},
};

struct TabButton {
    const char* field;
    const char* operation;
};
constexpr TabButton kTabs[] = {
    {"gunsButton", "GunsTab"},
    {"bulletsButton", "BulletsTab"},
    {"powerupsButton", "PowerupsTab"},
    {"skinsTabButton", "SkinsTab"},
};

}  // namespace

// Checks the services first, so their problems appear even when the menu controller is missing.
// What follows the controller look-up needs its fields or its node as a target.
void ContractRun::CheckMenu() {
    NodeRef ads = Tagged(tag::AdController, "the menu and the player look it up at start-up");
    Needs(ads, "AdController", "the ads service");
    NodeRef leaderboard = Tagged(tag::LeaderboardController, kMenuStart);
    Needs(leaderboard, "LeaderboardController", "the leaderboard service");
    for (auto t : {tag::MainMenuScreen, tag::ShopScreen, tag::HowToPlayScreen, tag::BugScreen, tag::GunsTab,
                   tag::BulletsTab, tag::PowerupsTab, tag::SkinTab})
        Tagged(t, kMenuStart);

    const std::string role = "the menu controller";
    NodeRef menu = Unique("MainMenuController", role);
    if (!menu) return;
    const ComponentDesc& controller = *menu.desc->Component(menu.node, "MainMenuController");
    NeedsAtLeast(menu, "SoundSource", 1, role);

    NeedsLength(menu, controller, "backgrounds", 1, kAny);
    for (auto field :
         {"mainMenuBackground", "shopBackground", "highscoreText", "coinText", "coinText2", "bodyText", "thanksText"})
        NeedsField(menu, controller, field);
    // FieldTarget reports an unset field itself and gives an empty reference, so the binding is
    // asked for only where a button is known.
    for (auto& tab : kTabs)
        if (NodeRef button = FieldTarget(menu, controller, tab.field))
            NeedsBinding(button.node, -1, "MainMenuController", tab.operation, std::nullopt, menu.node, "a tab button");
    for (auto& item : kShopItems)
        if (NodeRef button = FieldTarget(menu, controller, item.field))
            NeedsBinding(button.node, -1, "MainMenuController", "ShopItem", item.item, menu.node, "a shop item button");

    // One button and one price label per weapon id and per skin id.
    struct Slots {
        const char* buttons;
        const char* labels;
        const char* operation;
        size_t max;
    };
    // The tuning table caps the weapon buttons, while skins have no upper limit here. Both lists
    // need at least one entry.
    for (const Slots& s : {Slots{"weaponsButton", "weaponsText", "WeaponsShop", Tuning::Current().weapons.size()},
                           Slots{"skinsButton", "skinsText", "SkinsShop", kAny}}) {
        // The real length comes back even when it is out of range, so the comparison with the
        // labels still uses the true count.
        size_t buttons = NeedsLength(menu, controller, s.buttons, 1, s.max);
        const FieldSetting* labels = NeedsField(menu, controller, s.labels);
        // Buttons and labels are paired by position, so five buttons with four labels is a
        // problem. Unset labels were reported by NeedsField and are not compared.
        if (labels && labels->targets.size() != buttons)
            Problem(menu, std::string("fields '") + s.buttons + "' and '" + s.labels + "' of MainMenuController need " +
                              "equal lengths, have " + std::to_string(buttons) + " and " +
                              std::to_string(labels->targets.size()));
        // The position in the list is the id the button must pass: the third button calls the shop
        // with 2. Field is used directly, as NeedsLength has already reported an unset list.
        if (const FieldSetting* list = controller.Field(s.buttons))
            for (size_t i = 0; i < list->targets.size(); ++i)
                NeedsBinding(list->targets[i], -1, "MainMenuController", s.operation, int(i), menu.node,
                             std::string("entry ") + std::to_string(i) + " of " + s.buttons);
        if (labels)
            for (int label : labels->targets) NeedsPriceLabel(label, std::string("a price label of ") + s.labels);
    }

    // With neither a button nor a screen given, a button anywhere in the scene satisfies each of
    // these.
    for (auto op : {"Play", "Shop", "HowToPlay", "Back", "EarnCoin", "Bug", "SendMail"})
        NeedsBinding(-1, -1, "MainMenuController", op, std::nullopt, menu.node, "a menu control");
    // Without the service object there is no target node to compare with, and Tagged has reported
    // it above.
    if (leaderboard)
        NeedsBinding(-1, -1, "LeaderboardController", "ShowLeaderboard", std::nullopt, leaderboard.node,
                     "the leaderboard button");
}

}  // namespace world
