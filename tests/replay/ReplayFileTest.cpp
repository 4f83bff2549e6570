// The replay file on its own: what a recorder writes reads back as exactly
// the input the run had, a script's shorthands mean what they say, every
// fault names its line, and only the newest recordings stay.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "tools/Replay.h"
#include "tools/ReplayFolder.h"
#include "tools/ReplayPlayer.h"
#include "tools/ReplayRecorder.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using tools::Replay;

// Compares bit patterns because == calls -0 and 0 equal, and a replay that lost the sign would
// pass unnoticed.
bool SameBits(Vec2 a, Vec2 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

// Both sticks and three buttons, as an arena's HUD has them: one shown, one
// hidden, and the pause control bound to the pause overlay's object.
struct Hud {
    // The engine owns these objects. The pointers serve only while the scene they were built in
    // stays loaded.
    engine::Joystick* left;
    engine::Joystick* right;
    engine::Button* go;
    engine::Button* pause;
};

// Object names and parents matter here: a replay names a button by its path, such as "HUD/Go", and
// the tests find the sticks again by their tags.
Hud BuildHud(engine::Engine& e) {
    auto& hud = e.CreateObject("HUD");
    auto stick = [&](const char* name, const char* tag) {
        auto& o = e.CreateObject(name, &hud);
        o.SetTag(tag);
        return &o.Add<engine::Joystick>();
    };
    // Braced initialisers run from left to right, so the left stick is always created before the
    // right one.
    Hud h{stick("Left", "JoyStick1"), stick("Right", "JoyStick2"), nullptr, nullptr};
    h.go = &e.CreateObject("Go", &hud).Add<engine::Button>();
    // A button that exists under a known path but is not shown, for the test of a press that must
    // be refused.
    e.CreateObject("Hidden", &hud).Add<engine::Button>().object().SetActive(false);
    auto& overlay = e.CreateObject("PauseOverlay");
    overlay.SetTag("PauseMenu");
    auto& overlayPart = overlay.Add<engine::Label>();
    h.pause = &e.CreateObject("Pause", &hud).Add<engine::Button>();
    // The click is bound to a component on the object tagged PauseMenu. Presses of this button are
    // expected to be left out of a recording, unlike those of Go.
    h.pause->onClick.target = overlayPart.RefTo<engine::Component>(&overlayPart);
    return h;
}

class TempDir {
public:
    // mkdtemp writes the unique name into the array, so each test gets a folder of its own and
    // counts no files left by another.
    TempDir() {
        char pattern[] = "/tmp/slowmo-replay-XXXXXX";
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// getline drops the line ends, and a newline at the end of the file adds no empty entry, so the
// size is the number of lines written.
std::vector<std::string> LinesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::optional<Replay> Parse(const std::string& text, std::string& error) {
    return Replay::Read(text, "run.jsonl", error);
}

constexpr const char* kHeader = "{\"format\":1,\"seed\":1}\n";

}  // namespace

TEST(ReplayFile, FaultsNameTheirLine) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string h = kHeader;
    const Case cases[] = {
        {"", "run.jsonl: the header line is missing"},
        {"[]", "line 1: the first line must be the header object"},
        {"{\"seed\":1}", "line 1: the header has no \"format\""},
        {"{\"format\":2,\"seed\":1}", "line 1: format 2 is not known (this game reads format 1)"},
        {"{\"format\":1}", "line 1: the header has no \"seed\""},
        {"{\"format\":1,\"seed\":-1}", "line 1: \"seed\" must be a whole number from 0"},
        {"{\"format\":1,\"seed\":1,\"scene\":9}", "line 1: \"scene\" must be a whole number from 0 to 3"},
        {"{\"format\":1,\"seed\":1,\"store\":{\"Coin\":3000000000}}",
         "line 1: store key \"Coin\" must hold a text or a 32-bit whole number"},
        {"{\"format\":1,\"seed\":1,\"speed\":2}", "line 1: unknown header key \"speed\""},
        // JSON keeps the last of a key given twice: the run would quietly differ.
        {"{\"format\":1,\"seed\":7,\"seed\":8}", "line 1: the key \"seed\" is given twice"},
        {"{\"format\":1,\"seed\":1,\"store\":{\"Coin\":1,\"Coin\":900}}", "line 1: the key \"Coin\" is given twice"},
        {h + "{\"f\":1,\"l\":[1,0],\"l\":[-1,0]}", "line 2: the key \"l\" is given twice"},
        // Blank lines count: the broken line is the file's third.
        {h + "\n{\"f\":1,\n", "line 3: not valid JSON at column"},
        {h + "{\"press\":[\"\xff\"]}", "line 2: not valid JSON at column"},
        // The parser throws another kind of error for it: it used to end the program.
        {h + "{\"dt\":888888888E888888888}", "line 2: a number is out of range"},
        {h + "[1,2]", "line 2: a frame line must be an object"},
        {h + "{\"f\":1}\n{\"f\":3}", "line 3: frame 3 where frame 2 comes next"},
        {h + "{\"repeat\":5}\n{\"f\":5}", "line 3: frame 5 where frame 6 comes next"},
        {h + "{\"f\":1.0}", "line 2: \"f\" must be a whole number"},
        {h + "{\"l\":[2,0]}", "line 2: \"l\" must be [horizontal, vertical], each from -1 to 1"},
        {h + "{\"r\":[0.5]}", "line 2: \"r\" must be [horizontal, vertical]"},
        {h + "{\"r\":[\"left\",0]}", "line 2: \"r\" must be [horizontal, vertical]"},
        {h + "{\"dt\":-0.01}", "line 2: \"dt\" must be a frame time in seconds from 0 to 1/3"},
        {h + "{\"dt\":0.5}", "line 2: \"dt\" must be a frame time"},
        {h + "{\"repeat\":0}", "line 2: \"repeat\" must be a whole number from 1 to 100000000"},
        {h + "{\"press\":\"HUD/Go\"}", "line 2: \"press\" must be a list of button paths"},
        {h + "{\"press\":[\"\"]}", "line 2: \"press\" must be a list of button paths"},
        {h + "{\"scene\":4}", "line 2: \"scene\" must be a whole number from 0 to 3"},
        {h + "{\"jump\":true}", "line 2: unknown key \"jump\""},
        // The parser stopped at the NUL and the rest of the line went unread.
        {h + std::string("{\"f\":1}\0{\"jump\":true}", 19), "line 2: a NUL byte at column 8"},
        {h + "{\"jump\":" + std::string(50000, '[') + std::string(50000, ']') + "}",
         "line 2: objects and arrays nest more than 200 levels deep"},
        {h + "{\"" + std::string(100000, 'k') + "\":true}", "line 2: unknown key \"kkkkk"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
        EXPECT_EQ(error.rfind("run.jsonl", 0), 0u) << error;
        EXPECT_LT(error.size(), 200u) << "a long text from the file is cut short";
    }
    std::string error;
    EXPECT_FALSE(Replay::Load("/nonexistent/run.jsonl", error));
    EXPECT_NE(error.find("/nonexistent/run.jsonl: cannot be read"), std::string::npos) << error;
}

// Whatever stands at the name is refused by it without waiting: a FIFO no
// one writes would hold the open, /dev/zero would never end.
TEST(ReplayFile, WhatIsNotAFileIsRefusedWithoutWaiting) {
    TempDir dir;
    fs::path fifo = dir.path() / "fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir.path() / "to-fifo.jsonl");
    fs::create_symlink("/dev/zero", dir.path() / "zero.jsonl");
    fs::path huge = dir.path() / "huge.jsonl";
    std::ofstream(huge) << kHeader;
    // Sparse: as large as a file can look without filling the disk.
    fs::resize_file(huge, uintmax_t(1) << 30);
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {fifo, "it is a FIFO, not a regular file"},
        {dir.path() / "to-fifo.jsonl", "it is a FIFO, not a regular file"},
        {dir.path() / "zero.jsonl", "it is a character device, not a regular file"},
        {dir.path(), "it is a directory, not a regular file"},
        {huge, "it is larger than 268435456 bytes"},
    };
    // Should an open wait after all, the test ends rather than hangs.
    ::alarm(20);
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Replay::Load(c.path.string(), error)) << c.path;
        EXPECT_EQ(error, c.path.string() + ": cannot be read: " + c.reason);
    }
    ::alarm(0);
}

// A script's shorthands: "repeat" holds a line, presses happen once, a stick
// left out keeps its value, "dt" defaults to 1/60, "f" may be left out.
TEST(ReplayFile, ScriptLinesHoldTheirInputAndPressOnce) {
    std::string error;
    auto replay = Parse(
        "{\"format\":1,\"seed\":9,\"scene\":2,\"version\":\"0.0.1\",\"store\":{\"Coin\":5,\"CurrentGun\":\"uzi\"}}\n"
        "{\"l\":[0.5,0],\"repeat\":3}\n"
        "\n"
        "{\"f\":4,\"r\":[0,1],\"press\":[\"HUD/Go\",\"HUD/Go\"]}\n"
        "{\"dt\":0.02}\n",
        error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->header.seed, 9u);
    EXPECT_EQ(replay->header.scene, 2);
    EXPECT_EQ(replay->header.version, "0.0.1");
    EXPECT_EQ(replay->header.store.at("Coin"), world::ProgressStore::Value(int32_t(5)));
    EXPECT_EQ(replay->header.store.at("CurrentGun"), world::ProgressStore::Value(std::string("uzi")));
    EXPECT_EQ(replay->FrameCount(), 5u);

    engine::Engine e;
    Hud hud = BuildHud(e);
    int presses = 0;
    engine::Button::SetPressObserver([&](engine::Button&) { ++presses; });
    tools::ReplayPlayer player(*replay);
    e.SetInputHook([&](engine::Engine& en) { player.Drive(en); });
    struct Expected {
        Vec2 left, right;
        int presses;
        double frameTime;
    };
    const Expected frames[] = {
        {{0.5f, 0}, {0, 0}, 0, 1.0 / 60}, {{0.5f, 0}, {0, 0}, 0, 1.0 / 60}, {{0.5f, 0}, {0, 0}, 0, 1.0 / 60},
        {{0.5f, 0}, {0, 1}, 2, 1.0 / 60}, {{0.5f, 0}, {0, 1}, 2, 0.02},
    };
    for (size_t i = 0; i < std::size(frames); ++i) {
        ASSERT_FALSE(player.finished()) << "frame " << i + 1;
        EXPECT_EQ(player.frameTime(), frames[i].frameTime) << "frame " << i + 1;
        e.RunFrame(player.frameTime());
        EXPECT_TRUE(SameBits(hud.left->value(), frames[i].left)) << "frame " << i + 1;
        EXPECT_TRUE(SameBits(hud.right->value(), frames[i].right)) << "frame " << i + 1;
        EXPECT_EQ(presses, frames[i].presses) << "frame " << i + 1;
    }
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.error().empty()) << player.error();
    engine::Button::SetPressObserver({});
}

TEST(ReplayFile, PressOnAButtonThatIsNotShownStopsThePlayer) {
    std::string error;
    auto replay = Parse(std::string(kHeader) + "{\"repeat\":2}\n{\"press\":[\"HUD/Hidden\"]}\n{\"repeat\":5}\n", error);
    ASSERT_TRUE(replay) << error;
    engine::Engine e;
    BuildHud(e);
    tools::ReplayPlayer player(*replay);
    e.SetInputHook([&](engine::Engine& en) { player.Drive(en); });
    int frames = 0;
    for (; !player.finished() && frames < 10; ++frames) e.RunFrame(player.frameTime());
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(player.error(),
              "run.jsonl line 3: frame 3 presses 'HUD/Hidden', but no shown button in scene -1 has that path");

    // A path of a megabyte is not echoed whole.
    replay = Parse(std::string(kHeader) + "{\"press\":[\"HUD/" + std::string(1 << 20, 'x') + "\"]}\n", error);
    ASSERT_TRUE(replay) << error;
    tools::ReplayPlayer longPath(*replay);
    e.SetInputHook([&](engine::Engine& en) { longPath.Drive(en); });
    e.RunFrame(longPath.frameTime());
    EXPECT_EQ(longPath.error().rfind("run.jsonl line 2: frame 1 presses 'HUD/xxxx", 0), 0u);
    EXPECT_LT(longPath.error().size(), 200u);
}

// The values that matter are the ones that do not print neatly: clamped
// directions, -0, a tenth, and frame times the window measured.
TEST(ReplayFile, RecordingReadsBackAsExactlyTheInputThatRan) {
    TempDir dir;
    engine::Engine e;
    e.SetSceneBuilder([](engine::Engine& en, int) {
        BuildHud(en);
        return true;
    });
    ASSERT_TRUE(e.LoadSceneNow(1));

    struct Frame {
        double dt;
        Vec2 left, right;
        bool pressGo = false, pressPause = false;
    };
    std::vector<Frame> script = {
        {1.0 / 60, {0, 0}, {0, 0}},
        {0.0171, {0.4f, 0}, {-0.0f, 0.5f}, true, true},
        {1.0 / 60, {0.4f, 0}, {-0.0f, 0.5f}},
        {0.5, {0.1f, -0.1f}, {3, 4}},  // a frame longer than the engine takes, a stick pushed past its rim
        {0, {0.1f, -0.1f}, {3, 4}, false, true},
    };
    uint32_t seed = 12345;
    for (int i = 0; i < 400; ++i) {  // directions a little off the circle, as aiming gives them
        seed = seed * 1664525u + 1013904223u;
        float a = float(seed >> 8) / float(1 << 24) * 6.2831853f;
        script.push_back({1.0 / 60, {std::cos(a) * 1.0000001f, std::sin(a)}, {std::sin(a), -std::cos(a)}});
    }

    std::vector<Frame> ran;  // what the engine had after each frame's input
    {
        tools::ReplayRecorder recorder(dir.path().string(), {"0.1.0", 77, 1, {}});
        size_t i = 0;
        e.SetInputHook([&](engine::Engine& en) {
            Hud hud{en.FindWithTag("JoyStick1")->Get<engine::Joystick>(),
                    en.FindWithTag("JoyStick2")->Get<engine::Joystick>(), nullptr, nullptr};
            hud.left->SetValue(script[i].left);
            hud.right->SetValue(script[i].right);
            if (script[i].pressPause) tools::ReplayPlayer::FindButton(en, "HUD/Pause")->Press();
            if (script[i].pressGo) tools::ReplayPlayer::FindButton(en, "HUD/Go")->Press();
            recorder.CaptureInput(en);
            ran.push_back({0, hud.left->value(), hud.right->value(), script[i].pressGo, false});
        });
        e.AddFrameEndHook([&](engine::Engine& en) {
            ran.back().dt = en.RealFrameTime();
            recorder.EndFrame(en);
        });
        for (; i < script.size(); ++i) {
            // The pause menu's way out: a scene load between two frames.
            if (i == 3) {
                ASSERT_TRUE(e.LoadSceneNow(2));
            }
            e.RunFrame(script[i].dt);
        }
        e.SetInputHook({});
        ASSERT_TRUE(recorder.Finish()) << recorder.error();
        EXPECT_EQ(recorder.frames(), script.size());
    }

    auto files = std::vector<fs::path>(fs::directory_iterator(dir.path()), fs::directory_iterator());
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::string> text = LinesOf(files[0]);
    ASSERT_EQ(text.size(), script.size() + 1);
    EXPECT_EQ(text[0], "{\"format\":1,\"version\":\"0.1.0\",\"seed\":77,\"scene\":1,\"store\":{}}");
    EXPECT_EQ(text[1], "{\"f\":1}");
    EXPECT_EQ(text[2], "{\"f\":2,\"dt\":0.0171,\"l\":[0.4,0],\"r\":[-0.0,0.5],\"press\":[\"HUD/Go\"]}");
    EXPECT_EQ(text[3], "{\"f\":3}");
    EXPECT_EQ(text[4], "{\"f\":4,\"scene\":2,\"dt\":0.3333333333333333,\"l\":[0.1,-0.1],\"r\":[0.6,0.8]}");
    EXPECT_EQ(text[5], "{\"f\":5,\"dt\":0}");

    std::string error;
    auto replay = Replay::Load(files[0].string(), error);
    ASSERT_TRUE(replay) << error;
    ASSERT_EQ(replay->FrameCount(), script.size());

    // Played into a fresh engine it sets the same bits, frame by frame.
    engine::Engine again;
    again.SetSceneBuilder([](engine::Engine& en, int) {
        BuildHud(en);
        return true;
    });
    ASSERT_TRUE(again.LoadSceneNow(1));
    int presses = 0;
    engine::Button::SetPressObserver([&](engine::Button& b) { presses += b.object().name() == "Go"; });
    tools::ReplayPlayer player(*replay);
    again.SetInputHook([&](engine::Engine& en) { player.Drive(en); });
    for (size_t i = 0; i < ran.size(); ++i) {
        int before = presses;
        again.RunFrame(player.frameTime());
        auto* left = again.FindWithTag("JoyStick1")->Get<engine::Joystick>();
        auto* right = again.FindWithTag("JoyStick2")->Get<engine::Joystick>();
        ASSERT_TRUE(SameBits(left->value(), ran[i].left)) << "frame " << i + 1 << ": " << text[i + 1];
        ASSERT_TRUE(SameBits(right->value(), ran[i].right)) << "frame " << i + 1 << ": " << text[i + 1];
        ASSERT_EQ(std::bit_cast<uint64_t>(again.RealFrameTime()), std::bit_cast<uint64_t>(ran[i].dt)) << i + 1;
        ASSERT_EQ(presses - before, ran[i].pressGo ? 1 : 0) << "frame " << i + 1;
        ASSERT_EQ(again.ActiveSceneIndex(), i >= 3 ? 2 : 1) << "frame " << i + 1;
    }
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.error().empty()) << player.error();
    engine::Button::SetPressObserver({});
}

// The advert network's recipe goes into the header as it was given and reads
// back the same.
TEST(ReplayFile, TheAdvertRecipeReadsBackAsRecorded) {
    TempDir dir;
    engine::Engine e;
    const nlohmann::json ads = {{"loadDelay", 1.5},
                                {"fillRate", 0.25},
                                {"reward", {{"type", "coins"}, {"amount", 10}}},
                                {"countdown", 5},
                                {"seed", 9},
                                {"units", {{"app", "a"}, {"interstitial", "i"}, {"coin", "c"}, {"revive", "r"}}}};
    {
        tools::ReplayRecorder recorder(dir.path().string(), {"0.1.0", 77, 0, {}, ads});
        e.SetInputHook([&](engine::Engine& en) { recorder.CaptureInput(en); });
        e.AddFrameEndHook([&](engine::Engine& en) { recorder.EndFrame(en); });
        e.RunFrame(1.0 / 60);
        e.SetInputHook({});
        ASSERT_TRUE(recorder.Finish()) << recorder.error();
    }
    auto files = std::vector<fs::path>(fs::directory_iterator(dir.path()), fs::directory_iterator());
    ASSERT_EQ(files.size(), 1u);
    std::string error;
    auto replay = Replay::Load(files[0].string(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->header.ads, ads);
}

// A clamped value set again must not move, or a replay setting the recorded
// value would aim a hair off the run it recorded.
TEST(ReplayFile, ClampedStickValueStaysWhenSetAgain) {
    engine::Engine e;
    auto& stick = e.CreateObject("stick").Add<engine::Joystick>();
    uint32_t seed = 99;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float a = float(seed >> 8) / float(1 << 24) * 6.2831853f;
        // The low 8 bits, which the angle does not use, give lengths from 1 to just under 5, so
        // every value lies on the rim or beyond it.
        float length = 1 + float(seed & 0xff) / 64;
        stick.SetValue(Vec2{std::cos(a), std::sin(a)} * length);
        Vec2 once = stick.value();
        // No tolerance on purpose: a result that rounds to a little over 1 would be clamped once
        // more when set again, and so would move.
        ASSERT_LE(once.Length(), 1.0f) << i;
        stick.SetValue(once);
        ASSERT_TRUE(SameBits(stick.value(), once)) << i << ": " << once.x << ", " << once.y;
    }
}

// A disk that fills up mid-run, as a cap on the size of the files this
// process writes: the recording keeps the whole lines that fit, still plays,
// and says how many of the frames it holds.
TEST(ReplayFile, AFullDiskKeepsTheFramesThatFitAndSaysSo) {
    constexpr uint64_t kFrames = 20000;  // lines of about 40 bytes: many pieces written
    const struct {
        const char* name;
        rlim_t limit;
        bool header;  // the header line fits
    } cases[] = {
        {"not even the header fits", 40, false},
        {"the disk fills mid-run", 300 * 1000, true},
    };
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);  // else going past the cap ends the process
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        engine::Engine e;
        Hud hud = BuildHud(e);
        std::string path, error;
        uint64_t kept = 0;
        {
            tools::ReplayRecorder recorder(dir.path().string(), {"0.1.0", 5, 0, {}});
            e.SetInputHook([&](engine::Engine& en) {
                float a = float(en.FrameCount()) * 0.01f;
                hud.left->SetValue({std::cos(a), std::sin(a)});
                recorder.CaptureInput(en);
            });
            rlimit capped = unlimited;
            capped.rlim_cur = c.limit;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
            for (uint64_t i = 0; i < kFrames; ++i) {
                e.RunFrame(1.0 / 60);
                recorder.EndFrame(e);
            }
            bool whole = recorder.Finish();
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            e.SetInputHook({});
            EXPECT_FALSE(whole);
            EXPECT_EQ(recorder.frames(), kFrames) << "every frame played counts";
            kept = recorder.keptFrames();
            path = recorder.path();
            error = recorder.error();
        }
        EXPECT_NE(error.find("stopped: File too large"), std::string::npos) << error;
        if (!c.header) {
            EXPECT_EQ(kept, 0u);
            EXPECT_EQ(path, "");
            EXPECT_TRUE(fs::is_empty(dir.path())) << "a file without a frame is removed";
            continue;
        }
        EXPECT_GT(kept, 1000u);
        EXPECT_LT(kept, kFrames);
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_LE(fs::file_size(path), c.limit);
        std::string why;
        auto replay = Replay::Load(path, why);
        ASSERT_TRUE(replay) << why;
        EXPECT_EQ(replay->FrameCount(), kept) << "the file ends on a whole line";
    }
    ::sigaction(SIGXFSZ, &before, nullptr);
}

TEST(ReplayFile, OnlyTheTenNewestRecordingsStay) {
    TempDir dir;
    // Older recordings, written before this run, and files that are not recordings.
    for (int i = 0; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "replay-20240101-000000-%06d.jsonl", i);
        std::ofstream(dir.path() / name) << kHeader;
    }
    for (const char* other : {"notes.txt", "replay-notes.txt", "saved.jsonl"}) std::ofstream(dir.path() / other) << "x";

    engine::Engine e;
    BuildHud(e);
    std::vector<std::string> made;
    for (int run = 0; run < 3; ++run) {
        tools::ReplayRecorder recorder(dir.path().string(), {"0.1.0", uint64_t(run), 0, {}});
        e.SetInputHook([&](engine::Engine& en) { recorder.CaptureInput(en); });
        e.RunFrame(1.0 / 60);
        recorder.EndFrame(e);
        ASSERT_TRUE(recorder.Finish()) << recorder.error();
        made.push_back(fs::path(recorder.path()).filename().string());
    }
    e.SetInputHook({});

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"notes.txt", "replay-notes.txt", "saved.jsonl"};
    for (int i = 5; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "replay-20240101-000000-%06d.jsonl", i);
        expected.push_back(name);
    }
    expected.insert(expected.end(), made.begin(), made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// The best run is kept at the end of each frame that raised the stored high
// score (a round's results), with every frame up to it, and told once per
// rise: a program that never ends (a browser tab) still has its proof. The
// run's end then keeps it whole.
TEST(ReplayFile, TheBestRunIsKeptAtTheEndOfTheFrameThatRaisedTheHighScore) {
    TempDir dir;
    engine::Engine e;
    e.SetSceneBuilder([](engine::Engine& en, int) {
        BuildHud(en);
        return true;
    });
    ASSERT_TRUE(e.LoadSceneNow(1));
    world::ProgressStore::WriteInt("HighScore", 300);
    const fs::path best = dir.path() / "best-run.jsonl";
    struct Kept {
        int32_t score;
        size_t lines;  // in the best run's file when told
    };
    std::vector<Kept> kept;
    {
        tools::ReplayRecorder recorder((dir.path() / "replays").string(),
                                       {"0.1.0", 9, 1, world::ProgressStore::Snapshot()});
        recorder.KeepBestRunAt(best.string(), [&](int32_t score, const std::string& path) {
            kept.push_back({score, LinesOf(path).size()});
        });
        e.SetInputHook([&](engine::Engine& en) { recorder.CaptureInput(en); });
        e.AddFrameEndHook([&](engine::Engine& en) { recorder.EndFrame(en); });
        // The stored score in the frames at each index: a lower round, a new
        // best, frames on the results screen, a second new best.
        const std::vector<int32_t> stored = {300, 200, 200, 500, 500, 500, 800, 800};
        for (int32_t score : stored) {
            if (score > world::ProgressStore::ReadInt("HighScore")) world::ProgressStore::WriteInt("HighScore", score);
            e.RunFrame(1.0 / 60);
        }
        ASSERT_EQ(kept.size(), 2u);
        // Told at frames 4 and 7: the header and the frames up to each.
        EXPECT_EQ(kept[0].score, 500);
        EXPECT_EQ(kept[0].lines, 5u);
        EXPECT_EQ(kept[1].score, 800);
        EXPECT_EQ(kept[1].lines, 8u);
        EXPECT_EQ(LinesOf(best).size(), 8u);
        e.RunFrame(1.0 / 60);
        ASSERT_TRUE(recorder.Finish()) << recorder.error();
        EXPECT_EQ(kept.size(), 2u);
    }
    EXPECT_EQ(LinesOf(best).size(), 10u) << "the run's end keeps it whole";
    std::string error;
    ASSERT_TRUE(Replay::Load(best.string(), error)) << error;
}

namespace {

// A header that starts at a round's start, after 100 frames of the run.
Replay::Header RoundHeader() {
    Replay::Header h{"0.1.0", 9, 2, {{"Coin", 40}, {"CurrentGun", std::string("glock")}}};
    Replay::RoundStart round;
    round.frame = 100;
    for (int i = 0; i < 7; ++i) round.engine.random.Range(0, 1000);
    round.engine.gameTime = 673.5749999997169;
    round.engine.physicsTime = 673.5599999996774;
    round.engine.frameCount = 40752;
    round.engine.physicsSteps = 33678;
    round.engine.lastObjectId = 5061;
    round.engine.lastRemovalSeq = 4035;
    // A pool that earlier scenes handed back in no simple order.
    round.engine.physics.emplace();
    round.engine.physics->freeNodes = {5, 3, 4, 0, 1, 2};
    for (int32_t n = 6; n < 20; ++n) round.engine.physics->freeNodes.push_back(n);
    round.engine.physics->lastStepRate = 50;
    round.left = {-0.0f, 0.70710677f};
    round.right = {0.1f, -1};
    h.round = round;
    return h;
}

}  // namespace

TEST(ReplayFile, ARoundStartReadsBackAsTheStateItCarries) {
    Replay::Header written = RoundHeader();
    std::string error;
    auto read = Parse(Replay::HeaderText(written) + "\n{\"f\":101}\n{\"f\":102,\"l\":[1,0]}\n", error);
    ASSERT_TRUE(read) << error;
    ASSERT_TRUE(read->header.round);
    const Replay::RoundStart& want = *written.round;
    const Replay::RoundStart& got = *read->header.round;
    EXPECT_EQ(got.frame, 100u);
    EXPECT_EQ(read->FrameCount(), 2u) << "the frames the file holds, not the run's";
    EXPECT_EQ(read->header.scene, 2);
    EXPECT_EQ(read->header.store, written.store);
    // Exactly the values: a clock a hair off would round every later sum otherwise.
    EXPECT_EQ(std::bit_cast<uint64_t>(got.engine.gameTime), std::bit_cast<uint64_t>(want.engine.gameTime));
    EXPECT_EQ(std::bit_cast<uint64_t>(got.engine.physicsTime), std::bit_cast<uint64_t>(want.engine.physicsTime));
    EXPECT_EQ(got.engine.frameCount, want.engine.frameCount);
    EXPECT_EQ(got.engine.physicsSteps, want.engine.physicsSteps);
    EXPECT_EQ(got.engine.lastObjectId, want.engine.lastObjectId);
    EXPECT_EQ(got.engine.lastRemovalSeq, want.engine.lastRemovalSeq);
    ASSERT_TRUE(got.engine.physics);
    EXPECT_EQ(got.engine.physics->freeNodes, want.engine.physics->freeNodes);
    EXPECT_EQ(got.engine.physics->lastStepRate, 50);
    EXPECT_TRUE(std::signbit(got.left.x)) << "a stick at -0 aims otherwise than at +0";
    EXPECT_EQ(got.left.y, 0.70710677f);
    EXPECT_EQ(got.right.x, 0.1f);
    // The generator goes on with the draws the run had next.
    engine::Random a = got.engine.random, b = want.engine.random;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Range(0, 1 << 30), b.Range(0, 1 << 30)) << "draw " << i;
    // The player starts from the sticks as the frame before the round left them.
    engine::Engine e;
    e.SetSceneBuilder([](engine::Engine& en, int) {
        BuildHud(en);
        return true;
    });
    ASSERT_TRUE(e.LoadSceneFrom(2, got.engine));
    EXPECT_EQ(e.FrameCount(), want.engine.frameCount);
    tools::ReplayPlayer player(*read);
    player.Drive(e);
    auto* stick = e.FindWithTag("JoyStick1")->Get<engine::Joystick>();
    EXPECT_TRUE(std::signbit(stick->value().x));
    EXPECT_EQ(stick->value().y, 0.70710677f);
}

TEST(ReplayFile, ARoundStartThatCannotBeIsRefused) {
    struct Case {
        std::function<void(nlohmann::json& head)> edit;
        const char* message;
    };
    const Case cases[] = {
        {[](auto& h) { h["round"].erase("random"); }, "\"round\" has no \"random\""},
        {[](auto& h) { h["round"].erase("physics"); }, "\"round\" has no \"physics\""},
        {[](auto& h) { h["round"]["random"] = "1 2 3"; }, "\"random\" must be the random generator's state"},
        {[](auto& h) { h["round"]["random"] = h["round"]["random"].template get<std::string>() + " 7"; },
         "\"random\" must be the random generator's state"},
        {[](auto& h) { h["round"]["gameTime"] = -1; }, "\"round\" \"gameTime\" must be a number from 0"},
        {[](auto& h) { h["round"]["frame"] = "100"; }, "\"round frame\" must be a whole number"},
        {[](auto& h) {
             h["round"]["l"] = {2, 0};
         },
         "\"round l\" must be [horizontal, vertical]"},
        {[](auto& h) {
             h["round"]["physics"]["nodes"][0] = {6, 1};
         },
         "\"physics\" must be"},  // node 6 twice
        {[](auto& h) {
             h["round"]["physics"]["nodes"] = {{0, 8}};
         },
         "\"physics\" must be"},  // below Box2D's pool
        {[](auto& h) {
             h["round"]["physics"]["nodes"] = {{0, 1u << 30}};
         },
         "\"physics\" must be"},
        {[](auto& h) { h["round"]["physics"]["lastStepRate"] = "50"; }, "\"physics\" must be"},
        {[](auto& h) { h["round"]["speed"] = 2; }, "unknown \"round\" key \"speed\""},
        {[](auto& h) { h["round"] = 100; }, "\"round\" must be an object"},
        {[](auto& h) { h["scene"] = 0; }, "a recording with \"round\" starts in an arena"},
        // A run with adverts carries their network's state, and only such a run.
        {[](auto& h) {
             h["round"]["ads"] = {{"clock", 0}};
         },
         "when, and only when, the header has \"ads\""},
        {[](auto& h) {
             h["ads"] = {{"loadDelay", 1.5},
                         {"fillRate", 1},
                         {"reward", {{"type", "coins"}, {"amount", 10}}},
                         {"countdown", 5},
                         {"seed", 1},
                         {"units", {{"app", "a"}, {"interstitial", "i"}, {"coin", "c"}, {"revive", "r"}}}};
         },
         "when, and only when, the header has \"ads\""},
    };
    for (const Case& c : cases) {
        nlohmann::json head = nlohmann::json::parse(Replay::HeaderText(RoundHeader()));
        c.edit(head);
        std::string error;
        EXPECT_FALSE(Parse(head.dump() + "\n{\"f\":101}\n", error)) << head["round"].dump();
        EXPECT_NE(error.find(c.message), std::string::npos) << "gave: " << error;
        EXPECT_EQ(error.rfind("run.jsonl line 1: ", 0), 0u) << error;
    }
    // The frames count on from the round's start, which catches a file cut elsewhere.
    std::string error;
    EXPECT_FALSE(Parse(Replay::HeaderText(RoundHeader()) + "\n{\"f\":1}\n", error));
    EXPECT_NE(error.find("line 2: frame 1 where frame 101 comes next"), std::string::npos) << error;
}

// A session's best keeps only its own round: the file starts at the frame
// the arena loaded, with what the session carried into it in the header.
TEST(ReplayFile, TheBestRunStartsAtTheStartOfItsRound) {
    struct Case {
        bool laterRound;    // another round begins after the best one
        size_t linesAtEnd;  // in the best run's file after Finish
    };
    for (const Case c : {Case{false, 4}, Case{true, 3}}) {
        TempDir dir;
        world::ProgressStore::Reset();
        world::ProgressStore::WriteInt("HighScore", 300);
        engine::Engine e;
        e.SetSceneBuilder([](engine::Engine& en, int) {
            BuildHud(en);
            return true;
        });
        ASSERT_TRUE(e.LoadSceneNow(0));
        const fs::path best = dir.path() / "best-run.jsonl";
        std::vector<size_t> kept;
        {
            tools::ReplayRecorder recorder((dir.path() / "replays").string(),
                                           {"0.1.0", 9, 0, world::ProgressStore::Snapshot()});
            recorder.KeepBestRunAt(best.string(),
                                   [&](int32_t, const std::string& path) { kept.push_back(LinesOf(path).size()); });
            e.SetInputHook([&](engine::Engine& en) { recorder.CaptureInput(en); });
            e.AddFrameEndHook([&](engine::Engine& en) { recorder.EndFrame(en); });
            e.RunFrames(2);
            e.LoadScene(1);  // the arena loads at the end of frame 3
            e.RunFrame(1.0 / 60);
            world::ProgressStore::WriteInt("Coin", 12);
            e.RunFrame(1.0 / 60);
            world::ProgressStore::WriteInt("HighScore", 500);
            e.RunFrame(1.0 / 60);  // frame 5 raised it
            e.RunFrame(1.0 / 60);
            if (c.laterRound) {
                e.LoadScene(1);
                e.RunFrames(2);
            }
            ASSERT_TRUE(recorder.Finish()) << recorder.error();
        }
        ASSERT_EQ(kept, std::vector<size_t>{3}) << "the round's header, frames 4 and 5";
        EXPECT_EQ(LinesOf(best).size(), c.linesAtEnd) << c.laterRound;
        std::string error;
        auto replay = Replay::Load(best.string(), error);
        ASSERT_TRUE(replay) << error;
        ASSERT_TRUE(replay->header.round);
        EXPECT_EQ(replay->header.round->frame, 3u);
        EXPECT_EQ(replay->header.scene, 1);
        EXPECT_EQ(replay->lines.front().firstFrame, 4u);
        EXPECT_EQ(std::get<int32_t>(replay->header.store.at("HighScore")), 300) << "the store as the round found it";
        EXPECT_EQ(replay->header.store.count("Coin"), 0u);
        EXPECT_EQ(replay->header.round->engine.frameCount, 3u);
    }
    world::ProgressStore::Reset();
}

// The engine's generator draws what the standard library's does from the
// same seed, so that no run plays otherwise; its state text is its own.
TEST(ReplayFile, TheGeneratorDrawsAsTheStandardOneAndItsStateReadsBack) {
    for (uint64_t seed : {uint64_t(0), uint64_t(1), uint64_t(5489), ~uint64_t(0)}) {
        engine::Random ours(seed);
        std::mt19937_64 standard(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.Next(), standard()) << "seed " << seed << ", draw " << i;
    }
    engine::Random a(7);
    for (int i = 0; i < 500; ++i) a.Next();
    engine::Random b;
    ASSERT_TRUE(b.SetState(a.State()));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(), b.Next()) << "draw " << i;
    std::string words = a.State().substr(0, a.State().rfind(' '));
    for (const std::string& bad :
         {std::string(""), words, words + " 313", words + " -1", words + " 12 4", "x " + words})
        EXPECT_FALSE(b.SetState(bad)) << bad.substr(0, 40);
    EXPECT_EQ(a.Next(), b.Next()) << "a state refused changes nothing";
}
