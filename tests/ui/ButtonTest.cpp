// Button bindings as a scene file gives them: every mistake is a clear load
// error, and a press reaches the bound operation only while the button is
// interactable and its target is alive.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"

using namespace engine;
using nlohmann::json;

namespace {

// Records each call in order, so a test can check both which operation ran and what argument it
// got.
struct Shop : Behaviour {
    std::vector<int> calls;  // -1 for the operation without argument
    void Back() { calls.push_back(-1); }
    void WeaponsShop(int id) { calls.push_back(id); }
    static void Declare(Declaration<Shop>& d) {
        d.Operation("Back", &Shop::Back);
        d.Operation("WeaponsShop", &Shop::WeaponsShop);
    }
};

// Offers no operations. It gives the menu a component on which a lookup by operation name must
// fail.
struct Idle : Behaviour {
    static void Declare(Declaration<Idle>&) {}
};

// Stands in for a loaded scene: the object paths it knows are the entries of a map.
class Paths : public LoadContext {
public:
    Paths(const ComponentRegistry& registry, std::map<std::string, ObjectRef> objects)
        : registry_(registry), objects_(std::move(objects)) {}
    ObjectRef Resolve(std::string_view path) const override {
        auto it = objects_.find(std::string(path));
        // An unknown path gives an empty reference and not an exception; the binding's parser
        // turns that into its "no object" error.
        return it == objects_.end() ? ObjectRef{} : it->second;
    }
    const ComponentRegistry& registry() const override { return registry_; }

private:
    // Held by reference, so the registry has to outlive this object. Bind's local one borrows the
    // fixture's.
    const ComponentRegistry& registry_;
    std::map<std::string, ObjectRef> objects_;
};

struct Bindings : ::testing::Test {
    ComponentRegistry registry;
    // Must be declared before menu and panel, whose initialisers create objects in it.
    Engine engine;
    SceneObject& menu = engine.CreateObject("Menu");
    SceneObject& panel = engine.CreateObject("Panel");
    Shop* shop = nullptr;
    Button* button = nullptr;

    void SetUp() override {
        registry.Add<Shop>("Shop");
        registry.Add<Idle>("Idle");
        registry.Add<Button>("Button");
        // Added before Shop, so a binding that names no component has to look past the first one
        // to find the operation.
        menu.Add<Idle>();
        shop = &menu.Add<Shop>();
        button = &engine.CreateObject("Buy").Add<Button>();
    }
    // Goes through the registered onClick field, as a scene file's value would, and returns the
    // error text, empty on success. The text must be valid JSON, since json::parse throws on
    // anything else.
    std::string Bind(const std::string& text) {
        Paths paths(registry, {{"Menu", menu.ref()}, {"Panel", panel.ref()}});
        const CustomFieldSpec* spec = registry.Find("Button")->FindCustomField("onClick");
        return spec->parse(*button, json::parse(text), paths);
    }
};

}  // namespace

// Each case has one mistake, and the message must name it. "Shop" as a target fails because it is
// a component kind here, while the objects are called Menu and Panel.
TEST_F(Bindings, MistakesAreNamed) {
    struct Case {
        const char* binding;
        const char* error;
    };
    const Case cases[] = {
        {R"("Back")", "onClick must be an object"},
        {R"({"operation": "Back"})", "'target' must be an object path"},
        {R"({"target": "Menu"})", "'operation' must be a name"},
        {R"({"target": "Shop", "operation": "Back"})", "no object 'Shop'"},
        {R"({"target": "Panel", "operation": "Back"})", "object 'Panel' has no operation 'Back'"},
        {R"({"target": "Menu", "operation": "Play"})", "object 'Menu' has no operation 'Play'"},
        {R"({"target": "Menu", "component": "Idle", "operation": "Back"})", "has no operation 'Back' of Idle"},
        {R"({"target": "Menu", "component": "Shopp", "operation": "Back"})", "unknown component kind \"Shopp\""},
        {R"({"target": "Menu", "operation": "WeaponsShop"})", "'WeaponsShop' needs an integer argument"},
        {R"({"target": "Menu", "operation": "Back", "argument": 1})", "'Back' takes no argument"},
        {R"({"target": "Menu", "operation": "WeaponsShop", "argument": 1.5})", "'argument' must be a whole number"},
        {R"({"target": "Menu", "operation": "Back", "arg": 1})", "unknown key 'arg'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        std::string error = Bind(c.binding);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The cases share one button, so this also shows that no earlier case left a binding
        // behind.
        EXPECT_EQ(button->onClick.operation, nullptr);
    }
}

TEST_F(Bindings, APressCallsTheOperationWithItsArgument) {
    ASSERT_EQ(Bind(R"({"target": "Menu", "operation": "WeaponsShop", "argument": 3})"), "");
    button->Press();
    // Binding again replaces the first operation: the second press adds only -1, and the 3 is not
    // repeated.
    ASSERT_EQ(Bind(R"({"target": "Menu", "component": "Shop", "operation": "Back"})"), "");
    button->Press();
    EXPECT_EQ(shop->calls, (std::vector<int>{3, -1}));
}

// Both conditions are checked at the time of the press, so the binding made at the start serves
// the whole test.
TEST_F(Bindings, NoPressWhileNotInteractableOrWithoutTarget) {
    ASSERT_EQ(Bind(R"({"target": "Menu", "operation": "WeaponsShop", "argument": 7})"), "");
    button->interactable = false;
    button->Press();
    EXPECT_TRUE(shop->calls.empty());
    button->interactable = true;
    button->Press();
    // Exactly one 7: the press made while the button was off was dropped, not kept for later.
    EXPECT_EQ(shop->calls, std::vector<int>{7});

    engine.Remove(menu);
    // Runs one frame after the removal, so the press below comes when the menu is gone. From here
    // on shop must not be read, as its object went with the menu.
    engine.RunFrame(1.0 / 60);
    button->Press();  // the target is gone: nothing happens, nothing breaks
    EXPECT_FALSE(button->onClick.target);
}
