/*
 * Builds the menu scene object by object and runs it in an engine whose outside services are
 * doubles. The constructor empties the store, installs the doubles and registers a scene builder;
 * Launch then loads scene 0, which calls BuildMenu with the current options and refills the
 * scene's pointers. Tests press buttons by calling the controller through those pointers and step
 * the engine frame by frame. SendMailAndWait also lets real time pass, because the mail leaves on
 * another thread.
 */
#include "menu/MenuFixture.h"

#include <chrono>
#include <thread>

#include "engine/audio/SoundSource.h"

namespace menutest {

namespace {

// Makes a named object with a single component and returns that component. The object belongs to
// the engine, so the reference lasts no longer than the scene.
template <class C>
C& Control(engine::Engine& e, const std::string& name) {
    return e.CreateObject(name).Add<C>();
}

template <class C>
engine::Ref<C> RefOf(C& c) {
    // The word template is needed because the type of c.object() depends on C; without it the <
    // would be read as less-than.
    return c.object().template GetRef<C>();
}

}  // namespace

MenuScene BuildMenu(engine::Engine& e, const MenuOptions& o) {
    MenuScene s;
    for (const char* tag : kScreenTags) {
        auto& screen = e.CreateObject(tag);
        screen.SetTag(tag);
        s.screens[tag] = &screen;
    }
    // All of them carry the same tag, so a count above 1 gives the controllers rivals to deal
    // with.
    for (int i = 0; i < o.leaderboards; ++i) {
        auto& board = e.CreateObject("Leaderboard" + std::to_string(i));
        board.SetTag("LeaderboardController");
        board.Add<game::LeaderboardController>();
        s.leaderboards.push_back(&board);
    }
    auto& ads = e.CreateObject("Ads");
    ads.SetTag("AdController");
    ads.Add<game::AdController>();

    auto& menuObject = e.CreateObject("Menu");
    auto& click = menuObject.Add<engine::SoundSource>();
    // Clicks() counts sounds by this name, so the two must agree.
    click.clip = "click";
    auto& menu = menuObject.Add<game::MainMenuController>();
    s.menu = &menu;

    for (auto& name : o.backgrounds) menu.backgrounds.push_back({name});
    s.mainMenuBackground = &Control<engine::Image>(e, "MenuBackground");
    s.shopBackground = &Control<engine::Image>(e, "ShopBackground");
    menu.mainMenuBackground = RefOf(*s.mainMenuBackground);
    menu.shopBackground = RefOf(*s.shopBackground);

    s.highscoreText = &Control<engine::Label>(e, "Highscore");
    s.coinText = &Control<engine::Label>(e, "Coins");
    s.coinText2 = &Control<engine::Label>(e, "ShopCoins");
    s.thanksText = &Control<engine::Label>(e, "Thanks");
    s.shopMessage = &Control<engine::Label>(e, "ShopMessage");
    s.bodyText = &Control<engine::TextField>(e, "Body");
    menu.highscoreText = RefOf(*s.highscoreText);
    menu.coinText = RefOf(*s.coinText);
    menu.coinText2 = RefOf(*s.coinText2);
    menu.thanksText = RefOf(*s.thanksText);
    menu.shopMessage = RefOf(*s.shopMessage);
    menu.bodyText = RefOf(*s.bodyText);

    // Enters the button in the map under its object name. Enabled, Disabled and Dimmed work from
    // that map, so a button made any other way would be missing from their answers.
    auto button = [&](const std::string& name) {
        auto& b = Control<engine::Button>(e, name);
        s.buttons[name] = &b;
        return RefOf(b);
    };
    menu.gunsButton = button("gunsButton");
    menu.bulletsButton = button("bulletsButton");
    menu.powerupsButton = button("powerupsButton");
    menu.skinsTabButton = button("skinsTabButton");
    menu.bullet = button("bullet");
    menu.explosionBullet = button("explosionBullet");
    menu.jump = button("jump");
    menu.doubleJump = button("doubleJump");
    menu.notRegen = button("notRegen");
    menu.regen = button("regen");
    // The number of prices sets the number of weapons, and the index ties button to label: by
    // default "weapon2" goes with "weaponPrice2", which reads "300". The skins below work the same
    // way.
    for (size_t i = 0; i < o.weaponPrices.size(); ++i) {
        menu.weaponsButton.push_back(button("weapon" + std::to_string(i)));
        auto& label = Control<engine::Label>(e, "weaponPrice" + std::to_string(i));
        label.SetText(o.weaponPrices[i]);
        s.weaponLabels.push_back(&label);
        menu.weaponsText.push_back(RefOf(label));
    }
    for (size_t i = 0; i < o.skinPrices.size(); ++i) {
        menu.skinsButton.push_back(button("skin" + std::to_string(i)));
        auto& label = Control<engine::Label>(e, "skinPrice" + std::to_string(i));
        label.SetText(o.skinPrices[i]);
        s.skinLabels.push_back(&label);
        menu.skinsText.push_back(RefOf(label));
    }
    return s;
}

MenuTest::MenuTest() {
    world::ProgressStore::Reset();
    auto fake = std::make_unique<RecordingGameServices>();
    // Kept before ownership moves to GameServices, so that tests can read the records.
    services = fake.get();
    sdk::GameServices::Install(std::move(fake));
    ads = std::make_shared<ScriptedAdNetwork>();
    sdk::UseAdNetwork(ads, kAdSettings);
    engine = std::make_unique<engine::Engine>(7);
    // Sign-in and report completions are queued by the double and would never run without this
    // dispatch.
    sdk::DispatchGameServicesEachFrame(*engine);
    // Runs at every load. After an arena load the scene member still points into the menu that is
    // gone, so scene 0 must be loaded again before it is used.
    engine->SetSceneBuilder([this](engine::Engine& e, int index) {
        loadedScenes.push_back(index);
        // The arenas are not needed here: an arena load leaves an empty scene.
        if (index == 0) scene = BuildMenu(e, options);
        return true;
    });
}

MenuTest::~MenuTest() {
    // The engine and its scene objects go first, while the ad network and game services they use
    // are still installed.
    engine.reset();
    sdk::ResetAdNetwork();
    sdk::GameServices::Install(nullptr);
}

bool MenuTest::SendMailAndWait() {
    scene.menu->SendMail();
    // Real time, not frames: the worker knows nothing of the game's clock.
    for (int waited = 0; waited < 20000; ++waited) {
        // Any other text ends the wait, so a refused empty message returns at once without a
        // frame. Otherwise there are up to 20000 rounds of at least a millisecond, some 20 seconds
        // or more.
        if (scene.thanksText->text() != "Sending...") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The worker's outcome reaches the label in a frame, so sleeping alone would never end the
        // wait.
        Frame();
    }
    return false;
}

void MenuTest::Launch(const MenuOptions& o) {
    // Stored first, because the scene builder reads the member and not this argument.
    options = o;
    // A failure here leaves Launch but not the test that called it.
    ASSERT_TRUE(engine->LoadSceneNow(0));
    Frame();
}

}  // namespace menutest
