// Joystick values from each input device, fed as SDL events.
#include <cmath>
#include <functional>
#include <utility>

#include "input/InputScene.h"

using namespace input_test;

namespace {

// Both parts of a unit vector at 45 degrees.
constexpr float kDiagonal = 0.70710678f;

void ExpectValue(const Joystick& stick, Vec2 expected, const char* what) {
    EXPECT_NEAR(stick.Horizontal(), expected.x, 1e-3f) << what;
    EXPECT_NEAR(stick.Vertical(), expected.y, 1e-3f) << what;
}

}  // namespace

TEST_F(InputScene, TwoFingersDriveTheirOwnSticks) {
    Finger(SDL_FINGERDOWN, 11, kLeftX + 50, kSticksY);
    Finger(SDL_FINGERDOWN, 12, kRightX, kSticksY - 100);  // up on screen is +y
    Frame();
    ExpectValue(*left, {0.5f, 0}, "left finger half-way right");
    ExpectValue(*right, {0, 1}, "right finger at the rim, up");

    Finger(SDL_FINGERMOTION, 11, kLeftX - 300, kSticksY + 400);  // far off the stick: still its own
    Finger(SDL_FINGERMOTION, 12, kRightX - 30, kSticksY + 40);
    Frame();
    // The offset is (-300, -400) with y up, 500 long; divided by its length it gives (-0.6, -0.8).
    ExpectValue(*left, {-0.6f, -0.8f}, "dragged past the rim, held on the circle");
    ExpectValue(*right, {-0.3f, -0.4f}, "right finger moved");

    Finger(SDL_FINGERUP, 11, kLeftX - 300, kSticksY + 400);
    Frame();
    ExpectValue(*left, {0, 0}, "released");
    ExpectValue(*right, {-0.3f, -0.4f}, "the other finger still holds its stick");
}

TEST_F(InputScene, AFingerKeepsItsStickWhileAnotherPressesAButton) {
    Finger(SDL_FINGERDOWN, 1, kLeftX + 100, kSticksY);
    Frame();
    // A second finger on the held stick does not take it over.
    Finger(SDL_FINGERDOWN, 2, kLeftX - 100, kSticksY);
    Frame();
    ExpectValue(*left, {1, 0}, "first finger keeps the stick");
    // Lifting a finger that never held the stick must not release it.
    Finger(SDL_FINGERUP, 2, kLeftX - 100, kSticksY);

    Finger(SDL_FINGERDOWN, 3, kButtonX, kButtonY);
    Frame();
    EXPECT_TRUE(presses->calls.empty()) << "a press fires on release";
    // Lifted 60 right of and 20 below the centre, still inside the 200 x 80 button, so it counts
    // as a press.
    Finger(SDL_FINGERUP, 3, kButtonX + 60, kButtonY + 20);
    Frame();
    EXPECT_EQ(presses->calls, std::vector<int>{1});
    ExpectValue(*left, {1, 0}, "the stick is untouched by the press");

    // A finger that slides off the button before lifting presses nothing.
    Finger(SDL_FINGERDOWN, 4, kButtonX, kButtonY);
    // 200 pixels down is past the button's half height of 40. The list still holds just the
    // earlier press.
    Finger(SDL_FINGERUP, 4, kButtonX, kButtonY + 200);
    Frame();
    EXPECT_EQ(presses->calls, std::vector<int>{1});
}

// The sticks are for fingers: a mouse press inside either stick's circle
// aims from the player and fires, as a press anywhere else does.
TEST_F(InputScene, AMousePressOnAStickFiresInsteadOfSteering) {
    playerOnScreen = right->CenterOn({640, 360});
    MouseButton(SDL_MOUSEBUTTONDOWN, kRightX, kSticksY);
    MouseMove(kRightX + 60, kSticksY - 80);
    Frame();
    ExpectValue(*right, {0.6f, 0.8f}, "held: aiming at the cursor, firing");
    ExpectValue(*left, {0, 0}, "other stick");
    // Touches that SDL also reports as mouse events are taken from the finger events only.
    MouseMove(kRightX, kSticksY, SDL_TOUCH_MOUSEID);
    Frame();
    ExpectValue(*right, {0.6f, 0.8f}, "emulated mouse ignored");
    MouseButton(SDL_MOUSEBUTTONUP, kRightX + 60, kSticksY - 80);
    Frame();
    ExpectValue(*right, Vec2{0.6f, 0.8f} * InputRouter::kAimWithoutFiring, "released: the mouse aims from the player");

    // On the left stick too: the press fires, the left stick stays still.
    playerOnScreen = left->CenterOn({640, 360}) + Vec2{-100, 0};
    MouseMove(kLeftX + 30, kSticksY);
    MouseButton(SDL_MOUSEBUTTONDOWN, kLeftX + 30, kSticksY);
    Frame();
    ExpectValue(*left, {0, 0}, "the mouse never takes a stick");
    EXPECT_TRUE(Fires(right->value()));
    MouseButton(SDL_MOUSEBUTTONUP, kLeftX + 30, kSticksY);
    playerOnScreen.reset();
    Frame();
    ExpectValue(*right, {0, 0}, "no player, no aim");
}

// The sticks show while fingers play and fade out while anything else does.
TEST_F(InputScene, SticksShowForFingersAndFadeForOtherControls) {
    const int fade = int(std::ceil(InputRouter::kStickFadeSeconds * 60)) + 1;
    auto shown = [&] { return std::make_pair(left->shown, right->shown); };
    Frame();
    EXPECT_EQ(shown(), std::make_pair(1.0f, 1.0f)) << "before any input";
    struct Case {
        const char* what;
        std::function<void()> use;
    };
    const Case others[] = {
        {"mouse moved", [&] { MouseMove(900, 200); }},
        {"key", [&] { Key(SDL_KEYDOWN, SDL_SCANCODE_D); }},
        {"gamepad stick", [&] { Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 30000); }},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.what);
        c.use();
        Frame();
        EXPECT_GT(left->shown, 0.0f) << "a fade, not a cut";
        EXPECT_LT(left->shown, 1.0f);
        for (int i = 0; i < fade; ++i) Frame();
        EXPECT_EQ(shown(), std::make_pair(0.0f, 0.0f));
        Key(SDL_KEYUP, SDL_SCANCODE_D);
        Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 0);

        Finger(SDL_FINGERDOWN, 7, kLeftX, kSticksY);
        Finger(SDL_FINGERUP, 7, kLeftX, kSticksY);
        for (int i = 0; i < fade; ++i) Frame();
        EXPECT_EQ(shown(), std::make_pair(1.0f, 1.0f)) << "a finger brings them back";
    }
    // A resting gamepad's jitter inside the dead zone leaves them shown.
    Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    for (int i = 0; i < fade; ++i) Frame();
    EXPECT_EQ(shown(), std::make_pair(1.0f, 1.0f));
}

TEST_F(InputScene, KeysRunJumpSlowAndAimWithDiagonals) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        Vec2 left, right;
    };
    // Two keys at right angles are brought back to length 1, opposite keys cancel out, and the
    // letter keys and arrows can drive both sticks at once.
    const Case cases[] = {
        {{SDL_SCANCODE_A}, {-1, 0}, {0, 0}},
        {{SDL_SCANCODE_D}, {1, 0}, {0, 0}},
        {{SDL_SCANCODE_W}, {0, 1}, {0, 0}},
        {{SDL_SCANCODE_S}, {0, -1}, {0, 0}},
        {{SDL_SCANCODE_A, SDL_SCANCODE_W}, {-kDiagonal, kDiagonal}, {0, 0}},
        {{SDL_SCANCODE_D, SDL_SCANCODE_S}, {kDiagonal, -kDiagonal}, {0, 0}},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D}, {0, 0}, {0, 0}},
        {{SDL_SCANCODE_RIGHT}, {0, 0}, {1, 0}},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN}, {0, 0}, {-kDiagonal, -kDiagonal}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_UP}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        for (SDL_Scancode k : c.keys) Key(SDL_KEYDOWN, k);
        Key(SDL_KEYDOWN, c.keys[0], true);  // auto-repeat changes nothing
        Frame();
        ExpectValue(*left, c.left, SDL_GetScancodeName(c.keys[0]));
        ExpectValue(*right, c.right, SDL_GetScancodeName(c.keys[0]));
        // Held keys carry over between frames, so each case lets go of its own before the next
        // begins.
        for (SDL_Scancode k : c.keys) Key(SDL_KEYUP, k);
        Frame();
        ExpectValue(*left, {0, 0}, "released");
        ExpectValue(*right, {0, 0}, "released");
    }
    // Keys held when the window loses the focus never report their release.
    Key(SDL_KEYDOWN, SDL_SCANCODE_D);
    SDL_Event blur{};
    blur.type = SDL_WINDOWEVENT;
    blur.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is sent for D; the focus event alone has to bring the stick back to rest.
    Send(blur);
    Frame();
    ExpectValue(*left, {0, 0}, "focus lost");
}

TEST_F(InputScene, MouseAimFiresOnlyWhileTheButtonIsHeld) {
    playerOnScreen = Vec2{-100, -50};  // reference units: pixel (540, 410)
    // At 30 degrees the cursor is at about (756, 285), inside the field's 400 x 120 area round
    // (640, 300).
    field->object().SetActive(false);  // a press on a text field would focus it instead
    for (float degrees : {0.f, 30.f, 45.f, 90.f, 160.f, 225.f, 300.f}) {
        float a = degrees * 0.017453292f;
        // Points on a circle of 250 pixels round the player. Pixel y grows downwards, so the sine
        // is subtracted: 90 degrees gives (540, 160), above the player. The chosen angles keep
        // clear of the sticks and the button, where a press would mean something else.
        Vec2 cursor{540 + 250 * std::cos(a), 410 - 250 * std::sin(a)};
        MouseMove(cursor.x, cursor.y);
        Frame();
        EXPECT_FALSE(Fires(right->value())) << degrees;
        // The right-hand atan2 wraps the angle into the same range as the left, so 225 degrees is
        // compared as -135. The tolerance takes in the cursor being cut to whole pixels: at most
        // about 1.4 pixels in 250, or 0.006.
        EXPECT_NEAR(std::atan2(right->Vertical(), right->Horizontal()), std::atan2(std::sin(a), std::cos(a)), 0.01f);
        MouseButton(SDL_MOUSEBUTTONDOWN, cursor.x, cursor.y);
        Frame();
        EXPECT_TRUE(Fires(right->value())) << degrees;
        EXPECT_NEAR(right->value().Length(), 1, 1e-3f);
        MouseButton(SDL_MOUSEBUTTONUP, cursor.x, cursor.y);
        Frame();
        EXPECT_FALSE(Fires(right->value())) << degrees;
    }
    ExpectValue(*left, {0, 0}, "the left stick is not the mouse's");

    // Clicking a button neither fires nor aims; it presses the button.
    MouseMove(kButtonX, kButtonY);
    MouseButton(SDL_MOUSEBUTTONDOWN, kButtonX, kButtonY);
    Frame();
    ExpectValue(*right, {0, 0}, "busy with the button");
    MouseButton(SDL_MOUSEBUTTONUP, kButtonX, kButtonY);
    Frame();
    EXPECT_EQ(presses->calls, std::vector<int>{1});

    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Send(leave);
    Frame();
    ExpectValue(*right, {0, 0}, "cursor outside the window");
}

TEST_F(InputScene, GamepadSticksThroughTheDeadZoneWithYUp) {
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Vec2 left, right;
    };
    // Beyond the dead zone the rest of the range is stretched to 0..1, so a half push gives less
    // than 0.5 and a full one still gives 1.
    const float third = (0.5f - InputRouter::kDeadZone) / (1 - InputRouter::kDeadZone);
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, {0, 0}, {0, 0}},  // inside the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {1, 0}, {0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, {-1, 0}, {0, 0}},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, {0, 1}, {0, 0}},  // pushed away: jump
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, {0, -1}, {0, 0}},
        {SDL_CONTROLLER_AXIS_RIGHTX, 16384, {0, 0}, {third, 0}},
        {SDL_CONTROLLER_AXIS_RIGHTY, -16384, {0, 0}, {0, third}},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // SDL counts a stick's y downwards, so -32768 on a y axis is a push up and reads +1.
        Axis(7, c.axis, c.value);
        Frame();
        ExpectValue(*left, c.left, SDL_GameControllerGetStringForAxis(c.axis));
        ExpectValue(*right, c.right, SDL_GameControllerGetStringForAxis(c.axis));
        // Back to rest, or this axis would still count in the next case.
        Axis(7, c.axis, 0);
    }
    Axis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Axis(7, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Frame();
    // (1, 1) is about 1.41 long and is scaled down to the circle.
    ExpectValue(*left, {kDiagonal, kDiagonal}, "both axes, on the circle");

    // The axes are still at full push and no zero is sent; the removal, with the same pad id 7,
    // has to clear them.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    Send(removed);
    Frame();
    ExpectValue(*left, {0, 0}, "pad unplugged");
}

TEST_F(InputScene, TheWindowShapeMapsTouchesLikeTheDrawing) {
    // Twice as wide: the reference screen stays 720 high, the sticks follow
    // the window's edges.
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 2560;
    resize.window.data2 = 720;
    Send(resize);
    // Built by hand because Finger divides by 1280, not by this window's width.
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 5;
    e.tfinger.x = (200.f + 40) / 2560;  // the left stick's centre is 200 px from the left edge
    e.tfinger.y = (520.f - 30) / 720;
    Send(e);
    Frame();
    // 40 right of and 30 above the centre, over the radius of 100.
    ExpectValue(*left, {0.4f, 0.3f}, "wide window");
}

// Floating sticks come to the thumb anywhere in their half, off the buttons;
// fixed ones take only a thumb that lands on them.
TEST_F(InputScene, AFloatingStickTakesAThumbAnywhereInItsHalf) {
    struct Case {
        const char* name;
        bool floating;
        float x, y;  // where the thumb lands, in window pixels
        char taken;  // 'L', 'R', or '-' for neither stick
        Vec2 value;  // the taken stick's, after the thumb moves 30 px right and 40 up
    };
    const Case cases[] = {
        {"fixed, 20 px beside the left stick", false, kLeftX + 150, kSticksY, '-', {}},
        {"fixed, on the left stick", false, kLeftX + 50, kSticksY, 'L', {0.8f, 0.4f}},
        {"floating, high in the left half", true, 420, 200, 'L', {0.3f, 0.4f}},
        {"floating, just left of the middle", true, 639, 600, 'L', {0.3f, 0.4f}},
        {"floating, in the right half", true, 900, 300, 'R', {0.3f, 0.4f}},
        {"floating, on the button", true, kButtonX, kButtonY, '-', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Joystick* owner = c.taken == 'L' ? left : c.taken == 'R' ? right : nullptr;
        left->floating = right->floating = c.floating;
        Vec2 leftHome = left->CenterOn({640, 360}), rightHome = right->CenterOn({640, 360});
        Finger(SDL_FINGERDOWN, 1, c.x, c.y);
        Finger(SDL_FINGERMOTION, 1, c.x + 30, c.y - 40);
        Frame();
        for (Joystick* stick : {left, right}) {
            ExpectValue(*stick, stick == owner ? c.value : Vec2{}, stick == left ? "left stick" : "right stick");
            EXPECT_EQ(stick->held(), stick == owner && c.floating);
        }
        if (owner && c.floating) {
            Vec2 centre = owner->CenterOn({640, 360});
            EXPECT_NEAR(centre.x, c.x - 640, 1e-3f);
            EXPECT_NEAR(centre.y, 360 - c.y, 1e-3f);
        }
        Finger(SDL_FINGERUP, 1, c.x + 30, c.y - 40);
        Frame();
        EXPECT_EQ(presses->calls.size(), c.floating && !owner ? 1u : 0u) << "a button still takes its press";
        presses->calls.clear();
        for (Joystick* stick : {left, right}) {
            EXPECT_FALSE(stick->held()) << "back home when the thumb lifts";
            ExpectValue(*stick, {0, 0}, "released");
        }
        EXPECT_EQ(left->CenterOn({640, 360}), leftHome);
        EXPECT_EQ(right->CenterOn({640, 360}), rightHome);
    }
}

TEST_F(InputScene, AHeldFloatingStickKeepsItsThumb) {
    left->floating = true;
    Finger(SDL_FINGERDOWN, 1, 400, 300);
    Frame();
    // A second thumb in the same half neither moves the stick nor takes it.
    Finger(SDL_FINGERDOWN, 2, 100, 600);
    Finger(SDL_FINGERMOTION, 1, 450, 300);
    Frame();
    ExpectValue(*left, {0.5f, 0}, "the first thumb drives it from where it landed");
    EXPECT_NEAR(left->CenterOn({640, 360}).x, 400 - 640, 1e-3f);
    Finger(SDL_FINGERUP, 1, 450, 300);
    Frame();
    ExpectValue(*left, {0, 0}, "the second thumb, already down, does not take it over");
    EXPECT_FALSE(left->held());

    // Hidden while held (a death screen), the stick is back home when it shows again.
    Finger(SDL_FINGERDOWN, 3, 300, 300);
    Frame();
    ASSERT_TRUE(left->held());
    left->object().SetActive(false);
    Finger(SDL_FINGERUP, 3, 300, 300);
    Frame();
    left->object().SetActive(true);
    Frame();
    EXPECT_FALSE(left->held());
}
