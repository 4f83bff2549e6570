// The menus without a mouse: on the real menu scene, moves in the four
// directions from the first focus reach every button a press can reach, on
// every screen and shop page and on any window shape, and Back finds the
// screen's way back; each arrow goes to the nearest button that way as a
// player reads the rows; every screen's buttons are a finger's size on a
// phone; on a small screen, the focus follows what is shown.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/ButtonFocus.h"
#include "engine/render/UiScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/GameComponents.h"
#include "game/player/PlayerController.h"
#include "screens/PauseMenuGate.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Settings.h"

namespace {

using engine::Button;
using engine::ButtonFocus;
using Direction = ButtonFocus::Direction;
using Route = std::vector<Direction>;

constexpr Direction kDirections[] = {Direction::Up, Direction::Down, Direction::Left, Direction::Right};

// Where the focus goes from the first one, each button with the moves that
// reach it.
std::map<Button*, Route> Walk(const engine::Engine& e, ButtonFocus& focus) {
    focus.Hide();
    focus.Focus(nullptr);
    focus.Move(e, Direction::Down);  // shows the first focus
    std::map<Button*, Route> routes;
    Button* first = focus.Current(e);
    if (!first) return routes;
    routes[first] = {};
    std::deque<Button*> next{first};
    while (!next.empty()) {
        Button* from = next.front();
        next.pop_front();
        for (Direction d : kDirections) {
            focus.Focus(from);
            focus.Move(e, d);
            Button* to = focus.Current(e);
            if (routes.count(to)) continue;
            routes[to] = routes[from];
            routes[to].push_back(d);
            next.push_back(to);
        }
    }
    return routes;
}

std::set<std::string> Paths(const std::map<Button*, Route>& routes) {
    std::set<std::string> out;
    for (auto& [button, route] : routes) out.insert(button->object().Path());
    return out;
}

// What a player could press under a screen's root: shown, interactable and
// bound to an operation (a shield only swallows presses).
std::set<std::string> PressableUnder(const engine::Engine& e, const std::string& root) {
    std::set<std::string> out;
    for (engine::SceneObject* o : e.AllObjects()) {
        Button* b = o->Get<Button>();
        if (b && b->interactable && b->onClick.operation && b->IsActiveAndEnabled() &&
            o->Path().rfind(root + "/", 0) == 0)
            out.insert(o->Path());
    }
    return out;
}

class MenuNavigation : public ::testing::Test {
protected:
    MenuNavigation() : library(registry, SLOWMO_SOURCE_ASSETS) {
        world::ProgressStore::Reset();
        world::Settings::Reset();
        game::RegisterAllComponents(registry);
        library.InstallInto(engine);
    }
    ~MenuNavigation() override {
        world::ProgressStore::Reset();
        world::Settings::Reset();
    }

    void StartMenu() {
        ASSERT_TRUE(engine.LoadSceneNow(0));
        engine.RunFrame(1.0 / 60);
    }

    // Walks to the button by keys alone, confirms it and lets a frame run.
    void PressByKeys(const std::string& path) {
        std::map<Button*, Route> routes = Walk(engine, focus);
        Button* target = nullptr;
        for (auto& [b, route] : routes)
            if (b->object().Path() == path) target = b;
        ASSERT_TRUE(target) << path << " cannot be reached; reached " << ::testing::PrintToString(Paths(routes));
        focus.Hide();
        focus.Focus(nullptr);
        focus.Move(engine, Direction::Down);
        for (Direction d : routes[target]) focus.Move(engine, d);
        ASSERT_EQ(focus.Current(engine), target);
        target->Press();
        engine.RunFrame(1.0 / 60);
    }

    std::string FirstFocus() {
        focus.Hide();
        focus.Focus(nullptr);
        focus.Move(engine, Direction::Down);
        Button* first = focus.Current(engine);
        return first ? first->object().Path() : "";
    }

    engine::Log::Capture log;  // the menu's start-up lines stay off the output
    engine::ComponentRegistry registry;
    world::SceneLibrary library;
    engine::Engine engine;
    ButtonFocus focus;
};

struct ScreenCase {
    const char* name;
    std::vector<std::string> pressed;  // from the main menu, by keys
    const char* root;                  // the screen shown at the end
    size_t buttons;                    // pressable on it at first launch
    const char* back;                  // what Back presses, "" for nothing
};

const ScreenCase kScreens[] = {
    {"main menu", {}, "UI/MainMenuScreen", 7, ""},
    {"shop, weapons", {"UI/MainMenuScreen/Shop"}, "UI/ShopScreen", 11, "UI/ShopScreen/Back"},
    {"shop, bullets",
     {"UI/MainMenuScreen/Shop", "UI/ShopScreen/Tabs/Bullets"},
     "UI/ShopScreen",
     5,
     "UI/ShopScreen/Back"},
    {"shop, power-ups",
     {"UI/MainMenuScreen/Shop", "UI/ShopScreen/Tabs/Powerups"},
     "UI/ShopScreen",
     6,
     "UI/ShopScreen/Back"},
    {"shop, skins", {"UI/MainMenuScreen/Shop", "UI/ShopScreen/Tabs/Skins"}, "UI/ShopScreen", 7, "UI/ShopScreen/Back"},
    {"shop, back on weapons",
     {"UI/MainMenuScreen/Shop", "UI/ShopScreen/Tabs/Skins", "UI/ShopScreen/Tabs/Guns"},
     "UI/ShopScreen",
     11,
     "UI/ShopScreen/Back"},
    {"how to play", {"UI/MainMenuScreen/HowToPlay"}, "UI/HowToPlayScreen", 1, "UI/HowToPlayScreen/Back"},
    {"feedback", {"UI/MainMenuScreen/Feedback"}, "UI/BugScreen", 2, "UI/BugScreen/Back"},
    {"settings", {"UI/MainMenuScreen/OpenSettings"}, "Settings/Screen", 13, "Settings/Screen/Close"},
};

// Half extents of a 16:9 window, a wide phone held sideways and a 4:3 one.
const engine::Vec2 kWindowShapes[] = {{640, 360}, {840, 360}, {640, 480}};

TEST_F(MenuNavigation, KeysReachEveryButtonOfEveryScreenAndBackFindsTheWayBack) {
    for (engine::Vec2 shape : kWindowShapes) {
        for (const ScreenCase& c : kScreens) {
            SCOPED_TRACE(std::string(c.name) + ", half extents " + std::to_string(int(shape.x)) + " x " +
                         std::to_string(int(shape.y)));
            focus.SetScreenHalfExtents(shape);
            StartMenu();
            for (const std::string& path : c.pressed) PressByKeys(path);
            if (HasFatalFailure()) return;

            std::set<std::string> reached = Paths(Walk(engine, focus));
            EXPECT_EQ(reached, PressableUnder(engine, c.root));
            EXPECT_EQ(reached.size(), c.buttons) << ::testing::PrintToString(reached);
            Button* back = focus.BoundTo(engine, {"Back", "Close"});
            EXPECT_EQ(back ? back->object().Path() : "", c.back);
        }
    }
}

TEST_F(MenuNavigation, BackLeavesEachScreenForTheMainMenu) {
    for (const ScreenCase& c : kScreens) {
        if (!*c.back) continue;
        SCOPED_TRACE(c.name);
        StartMenu();
        for (const std::string& path : c.pressed) PressByKeys(path);
        if (HasFatalFailure()) return;
        focus.BoundTo(engine, {"Back", "Close"})->Press();
        engine.RunFrame(1.0 / 60);
        EXPECT_EQ(Paths(Walk(engine, focus)), PressableUnder(engine, "UI/MainMenuScreen"));
    }
}

// Each arrow goes where a player looks: to the next row up or down, and
// along the row to the side, never to a button in another row just because
// it is wide.
TEST_F(MenuNavigation, ArrowsGoToTheNearestButtonThatWay) {
    struct Move {
        const char* from;
        Direction direction;
        const char* to;  // "" when the focus stays
    };
    struct Screen {
        std::vector<std::string> pressed;
        std::vector<Move> moves;
    };
    const Screen screens[] = {
        {{},
         {{"UI/MainMenuScreen/HowToPlay", Direction::Down, "UI/MainMenuScreen/OpenSettings"},
          {"UI/MainMenuScreen/OpenSettings", Direction::Down, "UI/MainMenuScreen/EarnCoins"},
          {"UI/MainMenuScreen/OpenSettings", Direction::Right, "UI/MainMenuScreen/HowToPlay"},
          {"UI/MainMenuScreen/EarnCoins", Direction::Up, "UI/MainMenuScreen/OpenSettings"},
          {"UI/MainMenuScreen/EarnCoins", Direction::Right, "UI/MainMenuScreen/Leaderboard"},
          {"UI/MainMenuScreen/EarnCoins", Direction::Left, ""},
          {"UI/MainMenuScreen/Leaderboard", Direction::Left, "UI/MainMenuScreen/EarnCoins"},
          {"UI/MainMenuScreen/Leaderboard", Direction::Up, "UI/MainMenuScreen/Feedback"},
          {"UI/MainMenuScreen/Feedback", Direction::Up, "UI/MainMenuScreen/HowToPlay"}}},
        {{"UI/MainMenuScreen/Shop"},
         {{"UI/ShopScreen/GunsTab/Weapon1", Direction::Right, "UI/ShopScreen/GunsTab/Weapon2"},
          {"UI/ShopScreen/GunsTab/Weapon3", Direction::Left, "UI/ShopScreen/GunsTab/Weapon2"},
          {"UI/ShopScreen/GunsTab/Weapon2", Direction::Up, "UI/ShopScreen/Tabs/Powerups"},
          {"UI/ShopScreen/Tabs/Powerups", Direction::Right, "UI/ShopScreen/Tabs/Skins"},
          {"UI/ShopScreen/Tabs/Skins", Direction::Right, ""},
          {"UI/ShopScreen/Back", Direction::Down, "UI/ShopScreen/Tabs/Bullets"}}},
        {{"UI/MainMenuScreen/Shop", "UI/ShopScreen/Tabs/Skins"},
         {{"UI/ShopScreen/SkinTab/Skin1", Direction::Right, "UI/ShopScreen/SkinTab/Skin2"},
          {"UI/ShopScreen/SkinTab/Skin2", Direction::Left, "UI/ShopScreen/SkinTab/Skin1"}}},
        {{"UI/MainMenuScreen/OpenSettings"},
         {{"Settings/Screen/MasterVolume/Less", Direction::Left, ""},
          {"Settings/Screen/EffectsVolume/Less", Direction::Right, "Settings/Screen/EffectsVolume/More"},
          {"Settings/Screen/JoystickOpacity/More", Direction::Left, "Settings/Screen/JoystickOpacity/Less"},
          // Two columns: along a row to the other one, and down each.
          {"Settings/Screen/MasterVolume/More", Direction::Right, "Settings/Screen/JoystickSize/Less"},
          {"Settings/Screen/JoystickOpacity/Less", Direction::Down, "Settings/Screen/StickLayout/Switch"},
          {"Settings/Screen/StickLayout/Switch", Direction::Left, "Settings/Screen/Fullscreen/Switch"}}},
    };
    for (const Screen& screen : screens) {
        StartMenu();
        for (const std::string& path : screen.pressed) PressByKeys(path);
        if (HasFatalFailure()) return;
        std::map<std::string, Button*> byPath;
        for (Button* b : focus.Reachable(engine)) byPath[b->object().Path()] = b;
        for (const Move& m : screen.moves) {
            ASSERT_TRUE(byPath.count(m.from)) << m.from;
            focus.Focus(byPath[m.from]);
            focus.Show();
            focus.Move(engine, m.direction);
            std::string to = *m.to ? m.to : m.from;
            EXPECT_EQ(focus.Current(engine)->object().Path(), to)
                << "from " << m.from << ", direction " << int(m.direction);
        }
    }
}

// A press on what is already the player's (the pistol, a weapon bought, the
// chosen skin or power-up, the open tab) changes nothing in the store, but
// is answered: the button is told, so it shakes, and the shop says why.
TEST_F(MenuNavigation, PressingWhatIsAlreadyThePlayersIsAnswered) {
    world::ProgressStore::WriteInt("Coin", 1000);
    StartMenu();
    PressByKeys("UI/MainMenuScreen/Shop");
    if (HasFatalFailure()) return;
    auto button = [&](const char* name) {
        engine::SceneObject* o = nullptr;
        for (engine::SceneObject* c : engine.AllObjects())
            if (c->Path() == name) o = c;
        return o ? o->Get<Button>() : nullptr;
    };
    auto message = [&] {
        for (engine::SceneObject* o : engine.AllObjects())
            if (o->Path() == "UI/ShopScreen/Refusal") return o->Get<engine::Label>()->text();
        return std::string("(no message label)");
    };
    // Bought now: the focus stays on it, and a second confirm is refused.
    PressByKeys("UI/ShopScreen/GunsTab/Weapon1");
    if (HasFatalFailure()) return;
    ASSERT_EQ(message(), "");
    struct Refused {
        std::vector<std::string> opened;  // tab pressed first, if any
        const char* button;
        const char* says;  // null: the shop's message stays as it was
    };
    const Refused refused[] = {
        {{}, "UI/ShopScreen/GunsTab/Weapon1", "Already Bought"},
        {{}, "UI/ShopScreen/GunsTab/Weapon0", "Already Owned"},
        {{"UI/ShopScreen/Tabs/Skins"}, "UI/ShopScreen/SkinTab/Skin0", "Already Chosen"},
        {{"UI/ShopScreen/Tabs/Bullets"}, "UI/ShopScreen/BulletsTab/Plain", "Already Chosen"},
        {{"UI/ShopScreen/Tabs/Powerups"}, "UI/ShopScreen/PowerupsTab/SingleJump", "Already Chosen"},
        {{}, "UI/ShopScreen/PowerupsTab/NoRegen", "Already Chosen"},
        {{}, "UI/ShopScreen/Tabs/Powerups", nullptr},  // the open tab: a shake is enough
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.button);
        for (const std::string& path : r.opened) PressByKeys(path);
        if (HasFatalFailure()) return;
        Button* b = button(r.button);
        ASSERT_TRUE(b && !b->interactable);
        auto before = world::ProgressStore::Snapshot();
        int presses = b->refusedPresses;
        std::string said = message();
        b->Press();
        engine.RunFrame(1.0 / 60);
        EXPECT_EQ(b->refusedPresses, presses + 1);
        EXPECT_EQ(message(), r.says ? r.says : said);
        EXPECT_EQ(world::ProgressStore::Snapshot(), before);
        EXPECT_FALSE(b->interactable);
    }
    // What works next clears the answer.
    PressByKeys("UI/ShopScreen/PowerupsTab/DoubleJump");
    EXPECT_EQ(message(), "");
}

// The arena's screens over the play: the focus reaches their buttons and
// nothing of the HUD beneath.
TEST_F(MenuNavigation, ArenaScreensTakeTheFocusOverThePlay) {
    StartMenu();
    ASSERT_TRUE(engine.LoadSceneNow(1));
    screens::PauseMenuGate gate(engine);
    for (int i = 0; i < 200; ++i) gate.Frame(1.0 / 60);
    const std::set<std::string> hud{"HUD/GameScreen/MuteButton", "HUD/GameScreen/PauseButton"};
    EXPECT_EQ(Paths(Walk(engine, focus)), hud);

    // Down the first time: the HUD stays, the offer comes first.
    engine.FindWithTag("Player")->Get<game::PlayerController>()->PlayerHit(1000);
    gate.Frame(1.0 / 60);
    std::set<std::string> revive = hud;
    revive.insert({"HUD/RiseScreen/ReviveWithCoin", "HUD/RiseScreen/ReviveWithAd", "HUD/RiseScreen/Decline"});
    EXPECT_EQ(Paths(Walk(engine, focus)), revive);
    EXPECT_EQ(FirstFocus(), "HUD/RiseScreen/ReviveWithCoin");

    gate.Toggle();
    EXPECT_EQ(Paths(Walk(engine, focus)),
              (std::set<std::string>{"PauseMenu/Overlay/Resume", "PauseMenu/Overlay/Menu"}));
    gate.Toggle();
    EXPECT_EQ(Paths(Walk(engine, focus)), revive);

    PressByKeys("HUD/RiseScreen/Decline");
    EXPECT_EQ(Paths(Walk(engine, focus)),
              (std::set<std::string>{"HUD/RestartScreen/Restart", "HUD/RestartScreen/MainMenu"}));
    EXPECT_EQ(FirstFocus(), "HUD/RestartScreen/Restart");
}

// Every button a tap reaches now is a finger's size on a phone held
// sideways (844 x 390 page pixels): 44 x 44 at least, 8 from any other. The
// see-through shields under a panel are left out.
void ExpectFingerSized(const engine::Engine& e) {
    engine::UiScreen phone = engine::UiScreen::ForWindow(844, 390);
    ButtonFocus focus;
    focus.SetScreenHalfExtents(phone.halfExtents);
    struct Box {
        std::string path;
        engine::Vec2 centre, half;  // page pixels
    };
    std::vector<Box> boxes;
    for (Button* b : focus.Reachable(e)) {
        engine::Vec3 scale = b->object().WorldScale();
        engine::Vec2 half{b->size.x * std::abs(scale.x) * 0.5f * phone.scale,
                          b->size.y * std::abs(scale.y) * 0.5f * phone.scale};
        if (half.x * 2 >= phone.pixelWidth) continue;
        boxes.push_back({b->object().Path(), b->CenterOn(phone.halfExtents) * phone.scale, half});
        EXPECT_GE(half.x * 2, 44.f) << boxes.back().path;
        EXPECT_GE(half.y * 2, 44.f) << boxes.back().path;
    }
    EXPECT_FALSE(boxes.empty());
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            float gap = std::max(std::abs(a.centre.x - b.centre.x) - a.half.x - b.half.x,
                                 std::abs(a.centre.y - b.centre.y) - a.half.y - b.half.y);
            EXPECT_GE(gap, 8.f) << a.path << " and " << b.path;
        }
}

TEST_F(MenuNavigation, EveryScreenHasFingerSizedButtonsOnAPhone) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        StartMenu();
        for (const std::string& path : c.pressed) PressByKeys(path);
        if (HasFatalFailure()) return;
        ExpectFingerSized(engine);
    }
    ASSERT_TRUE(engine.LoadSceneNow(1));
    screens::PauseMenuGate gate(engine);
    for (int i = 0; i < 200; ++i) gate.Frame(1.0 / 60);
    {
        SCOPED_TRACE("the arena");
        ExpectFingerSized(engine);
    }
    engine.FindWithTag("Player")->Get<game::PlayerController>()->PlayerHit(1000);
    gate.Frame(1.0 / 60);
    {
        SCOPED_TRACE("the offer to revive, over the arena");
        ExpectFingerSized(engine);
    }
    gate.Toggle();
    {
        SCOPED_TRACE("paused");
        ExpectFingerSized(engine);
    }
    gate.Toggle();
    PressByKeys("HUD/RiseScreen/Decline");
    SCOPED_TRACE("game over");
    ExpectFingerSized(engine);
}

// A small screen: a row of three buttons, a world-space one, an unbound one,
// and an overlay with its own button above a full-screen shield.
struct Hits : engine::Behaviour {
    void Hit(int) {}
    static void Declare(engine::Declaration<Hits>& d) { d.Operation("Hit", &Hits::Hit); }
};

class SmallScreen : public ::testing::Test {
protected:
    SmallScreen() {
        registry.Add<Hits>("Hits");
        target = &engine.CreateObject("Target").Add<Hits>();
        left = &Make("Left", {-300, 0});
        middle = &Make("Middle", {0, 0});
        right = &Make("Right", {300, 0});
        Make("InTheWorld", {0, 200}).worldSpace = true;
        Make("Unbound", {0, -200}).onClick = {};
        overlay = &engine.CreateObject("Overlay");
        Button& shield = engine.CreateObject("Shield", overlay).Add<Button>();
        shield.size = {4000, 4000};
        shield.order = 50;
        closeButton = &Make("Close", {0, 100}, overlay);
        closeButton->order = 51;
        overlay->SetActive(false);
    }

    Button& Make(const char* name, engine::Vec2 at, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = engine.CreateObject(name, parent);
        o.SetLocalPosition({at.x, at.y, 0});
        Button& b = o.Add<Button>();
        b.size = {200, 80};
        b.onClick = {target->RefTo(target), registry.Find("Hits")->FindOperation("Hit"), 0};
        return b;
    }

    engine::ComponentRegistry registry;
    engine::Engine engine;
    Hits* target = nullptr;
    Button *left = nullptr, *middle = nullptr, *right = nullptr, *closeButton = nullptr;
    engine::SceneObject* overlay = nullptr;
    ButtonFocus focus;
};

TEST_F(SmallScreen, FocusFollowsWhatIsShown) {
    EXPECT_EQ(focus.Current(engine), nullptr) << "no focus before the first key";
    EXPECT_EQ(focus.Reachable(engine), (std::vector<Button*>{left, middle, right}))
        << "world-space and unbound buttons never take the focus";

    focus.Move(engine, Direction::Right);
    EXPECT_EQ(focus.Current(engine), left) << "the first key only shows the focus";
    focus.Move(engine, Direction::Right);
    EXPECT_EQ(focus.Current(engine), middle);

    middle->interactable = false;  // pressed: now the current choice
    EXPECT_EQ(focus.Current(engine), middle) << "the focus stays on a choice just made";
    focus.Move(engine, Direction::Right);
    EXPECT_EQ(focus.Current(engine), right);
    focus.Move(engine, Direction::Left);
    EXPECT_EQ(focus.Current(engine), left) << "a button that cannot be pressed is passed over";

    focus.Move(engine, Direction::Right);
    focus.Move(engine, Direction::Right);
    ASSERT_EQ(focus.Current(engine), right);
    overlay->SetActive(true);
    EXPECT_EQ(focus.Current(engine), closeButton) << "the shield keeps the focus on the overlay";
    EXPECT_EQ(focus.Reachable(engine), std::vector<Button*>{closeButton});
    EXPECT_EQ(focus.At(engine, {-300, 0}), nullptr) << "a press beside the overlay's button reaches nothing";
    EXPECT_EQ(focus.At(engine, {0, 100}), closeButton);

    overlay->SetActive(false);
    EXPECT_EQ(focus.Current(engine), right) << "the overlay closed: back where the focus was";
    right->object().SetActive(false);
    EXPECT_EQ(focus.Current(engine), left) << "a hidden button hands the focus to the first one shown";
    focus.Hide();
    EXPECT_EQ(focus.Current(engine), nullptr);
}

}  // namespace
