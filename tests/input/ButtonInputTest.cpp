// Clicks and taps on buttons, and typing into text fields.
#include "input/InputScene.h"

using namespace input_test;

TEST_F(InputScene, OnlyTheTopmostInteractableActiveButtonIsPressed) {
    Button& over = MakeButton("Over", {0, -60}, 2, 5);  // same place, drawn on top
    struct Case {
        bool overInteractable, overActive;
        std::vector<int> pressed;
    };
    const Case cases[] = {
        {true, true, {2}},
        {false, true, {1}},  // a button that is not interactable is skipped
        {true, false, {1}},  // so is a hidden one
    };
    for (const Case& c : cases) {
        presses->calls.clear();
        over.interactable = c.overInteractable;
        over.object().SetActive(c.overActive);
        MouseButton(SDL_MOUSEBUTTONDOWN, kButtonX, kButtonY);
        MouseButton(SDL_MOUSEBUTTONUP, kButtonX, kButtonY);
        Frame();
        EXPECT_EQ(presses->calls, c.pressed);
    }

    presses->calls.clear();
    button->interactable = false;
    over.object().SetActive(false);
    Finger(SDL_FINGERDOWN, 9, kButtonX, kButtonY);
    Finger(SDL_FINGERUP, 9, kButtonX, kButtonY);
    Frame();
    EXPECT_TRUE(presses->calls.empty()) << "nothing interactable under the tap";
}

TEST_F(InputScene, TypingGoesToTheFocusedField) {
    Type("ignored");  // no field has the focus yet
    MouseButton(SDL_MOUSEBUTTONDOWN, kFieldX, kFieldY);
    MouseButton(SDL_MOUSEBUTTONUP, kFieldX, kFieldY);
    Frame();
    EXPECT_TRUE(field->focused);
    EXPECT_TRUE(SDL_IsTextInputActive()) << "the on-screen keyboard is asked for";

    Type("Bug in ");
    Type("\xC3\xA7");  // a two-byte character
    Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);
    Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true);  // held: keeps erasing
    Key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    Type("menu");
    Frame();
    EXPECT_EQ(field->text, "Bug in\nmenu");

    field->multiline = false;
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);  // ends typing in a one-line field
    Type("!");
    Frame();
    EXPECT_EQ(field->text, "Bug in\nmenu");
    EXPECT_FALSE(field->focused);

    // A click elsewhere takes the focus away too.
    Finger(SDL_FINGERDOWN, 3, kFieldX, kFieldY);
    Finger(SDL_FINGERUP, 3, kFieldX, kFieldY);
    Frame();
    EXPECT_TRUE(field->focused);
    Finger(SDL_FINGERDOWN, 3, 10, 10);
    Finger(SDL_FINGERUP, 3, 10, 10);
    Type("x");
    Frame();
    EXPECT_FALSE(field->focused);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(field->text, "Bug in\nmenu");

    // A field hidden while it has the focus (its screen closed by a key)
    // takes the keyboard with it.
    Finger(SDL_FINGERDOWN, 3, kFieldX, kFieldY);
    Finger(SDL_FINGERUP, 3, kFieldX, kFieldY);
    Frame();
    ASSERT_TRUE(SDL_IsTextInputActive());
    field->object().SetActive(false);
    Frame();
    EXPECT_FALSE(field->focused);
    EXPECT_FALSE(SDL_IsTextInputActive());
}
