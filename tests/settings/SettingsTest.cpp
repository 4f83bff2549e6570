// The settings file: created private on first run, overridden from the
// environment, set aside when broken, and never a secret in the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "world/Settings.h"

namespace {

namespace fs = std::filesystem;
using world::Settings;
using Text = Settings::Text;
using Number = Settings::Number;
using Flag = Settings::Flag;

// Drives world::Settings against real files in a temporary folder. The usual path is to write
// settings.json with chosen contents and mode, call Load, read values back with Get, then Save and
// look at the file, its mode, the folder and the captured log. Settings keeps its values in static
// state shared by the whole process, so the fixture resets it around each test and clears the
// variables listed here. A variable missing from this list could leak in from the developer's
// shell and override what a test wrote to the file.
const char* const kVariables[] = {
    "SLOWMO_AD_APP_ID",       "SLOWMO_AD_INTERSTITIAL_UNIT_ID",
    "SLOWMO_AD_COIN_UNIT_ID", "SLOWMO_AD_REVIVE_UNIT_ID",
    "SLOWMO_LEADERBOARD_ID",  "SLOWMO_MAIL_HOST",
    "SLOWMO_MAIL_SENDER",     "SLOWMO_MAIL_PASSWORD",
    "SLOWMO_MAIL_RECIPIENT",  "SLOWMO_MAIL_CA_FILE",
    "SLOWMO_PLAYER_NAME",
};

// Binary mode keeps the bytes exact, so contents can be compared with what was written. A file
// that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// stat follows symbolic links, so for a link this is the mode of its target. The mask keeps the
// nine permission bits and drops the file type. If stat fails, the failure is recorded and the
// zeroed struct gives mode 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Returns bare names, sorted because directory_iterator promises no order. Hidden files are
// included, so comparing the whole list also catches a stray temporary file.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

class SettingsTest : public ::testing::Test {
protected:
    // Runs before each test body, so every test starts with an empty folder, no overrides and
    // default values.
    SettingsTest() {
        for (const char* variable : kVariables) ::unsetenv(variable);
        std::string pattern = (fs::temp_directory_path() / "slowmo-settings-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
        // string rather than a literal.
        folder = ::mkdtemp(pattern.data());
        Settings::Reset();
    }
    ~SettingsTest() override {
        // A failed ASSERT leaves the test body at once, skipping any unsetenv there. The
        // destructor still runs, so the variables are cleared here again for the next test.
        for (const char* variable : kVariables) ::unsetenv(variable);
        Settings::Reset();
        fs::remove_all(folder);
    }

    fs::path file() const { return folder / "settings.json"; }
    // The mode is set after writing because a new file's mode depends on the umask and an existing
    // file keeps the one it had. The temporary stream closes at the end of its statement, so the
    // contents are on disk before the mode changes. An existing file is overwritten from the
    // start.
    void WriteSettings(const std::string& contents, mode_t mode = 0600) const {
        std::ofstream(file(), std::ios::binary) << contents;
        fs::permissions(file(), fs::perms(mode));
    }
    // Parsing throws on malformed JSON, which fails the test, so a call also checks that the file
    // is well formed.
    nlohmann::json OnDisk() const { return nlohmann::json::parse(ReadFile(file())); }
    // No line of the log holds any of `secrets`.
    void ExpectLogWithout(std::initializer_list<std::string> secrets) const {
        // The match is by substring, so a common prefix such as "value-from" covers several
        // values. An empty secret would be found in any line and fail the check.
        for (const auto& line : log.lines())
            for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    fs::path folder;
    // Collects lines from before the constructor body runs. Tests that expect exactly one line
    // call Clear first if an earlier step may have logged.
    engine::Log::Capture log;
};

TEST_F(SettingsTest, TheFirstRunCreatesAnOwnerOnlyFileWithTheDefaults) {
    // Even with a umask that would leave it open to everyone.
    mode_t previous = ::umask(0);
    // The result is held back and asserted only after the umask is restored: the umask belongs to
    // the whole process, and an early return from ASSERT would leave it at 0 for later tests.
    bool loaded = Settings::Load(folder);
    ::umask(previous);

    ASSERT_TRUE(loaded);
    EXPECT_EQ(ModeOf(file()), 0600u);
    EXPECT_EQ(FilesIn(folder), std::vector<fs::path>{"settings.json"}) << "no temporary file is left behind";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("created"), std::string::npos) << log.lines()[0];

    // The whole object is compared, so a new setting that is written by default must be added here
    // too. Key order does not matter. The game server's key is absent because it is written only
    // once it has a value.
    nlohmann::json expected = {
        {"format", 1},         {"adAppId", ""},        {"interstitialUnitId", ""}, {"coinUnitId", ""},
        {"reviveUnitId", ""},  {"leaderboardId", ""},  {"mailHost", ""},           {"mailSender", ""},
        {"mailPassword", ""},  {"mailRecipient", ""},  {"mailCaFile", ""},         {"playerName", ""},
        {"masterVolume", 1.0}, {"effectsVolume", 1.0}, {"joystickSize", 1.0},      {"joystickOpacity", 1.0},
        {"fullscreen", false}, {"screenShake", true},  {"showFrameRate", false},   {"floatingSticks", false},
    };
    EXPECT_EQ(OnDisk(), expected);
    EXPECT_EQ(Settings::Get(Text::MailHost), "");
    EXPECT_EQ(Settings::Get(Number::MasterVolume), 1.0);
    EXPECT_TRUE(Settings::Get(Flag::ScreenShake));
}

TEST_F(SettingsTest, SavedValuesComeBackAndUnknownKeysAreKept) {
    // The file has no "format" key and still loads without being set aside.
    WriteSettings(R"({"mailHost": "smtp.example.org", "fromANewerVersion": [1, 2]})");
    ASSERT_TRUE(Settings::Load(folder));
    Settings::Set(Text::MailPassword, "s3cret pass");
    Settings::Set(Text::PlayerName, "Größe ✓");
    Settings::Set(Number::JoystickSize, 1.5);
    Settings::Set(Flag::Fullscreen, true);
    ASSERT_TRUE(Settings::Save());
    EXPECT_EQ(ModeOf(file()), 0600u);

    // Forgets the values in memory, so what Get returns below can only have come from the file.
    Settings::Reset();
    ASSERT_TRUE(Settings::Load(folder));
    EXPECT_EQ(Settings::Get(Text::MailHost), "smtp.example.org");
    EXPECT_EQ(Settings::Get(Text::MailPassword), "s3cret pass");
    EXPECT_EQ(Settings::Get(Text::PlayerName), "Größe ✓");
    EXPECT_EQ(Settings::Get(Number::JoystickSize), 1.5);
    EXPECT_TRUE(Settings::Get(Flag::Fullscreen));
    EXPECT_EQ(OnDisk()["fromANewerVersion"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(FilesIn(folder), std::vector<fs::path>{"settings.json"});
    // An ordinary load and save log nothing; a line here would mean that a sound file was reported
    // as a problem.
    EXPECT_TRUE(log.lines().empty());

    // A name that is not valid UTF-8 is still saved, not thrown on.
    Settings::Set(Text::PlayerName, "bad \xff name");
    ASSERT_TRUE(Settings::Save());
    ASSERT_TRUE(Settings::Load(folder));
    // The byte 0xFF can never occur in UTF-8. It comes back as EF BF BD, the encoding of the
    // replacement character U+FFFD, while the text around it is kept.
    EXPECT_EQ(Settings::Get(Text::PlayerName), "bad \xEF\xBF\xBD name");
}

TEST_F(SettingsTest, AnExistingFileOpenToOthersIsMadeOwnerOnly) {
    for (mode_t mode : {0644, 0640, 0666, 0604, 0755}) {
        // The trace prints the mode in decimal: 0644 shows up as 420, which is 6*64 + 4*8 + 4.
        SCOPED_TRACE(mode);
        WriteSettings(R"({"mailPassword": "s3cret pass"})", mode);
        ASSERT_TRUE(Settings::Load(folder));
        EXPECT_EQ(ModeOf(file()), 0600u);
        EXPECT_EQ(Settings::Get(Text::MailPassword), "s3cret pass");
    }
    ExpectLogWithout({"s3cret"});
}

TEST_F(SettingsTest, WhatIsNotAPlainFileIsNamedAndLeftAsItIs) {
    // A directory in the file's place.
    fs::create_directory(file());
    // Load returns false here, yet the defaults must still be readable, as the volume check below
    // shows.
    EXPECT_FALSE(Settings::Load(folder));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("settings.json is a directory"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_EQ(Settings::Get(Number::MasterVolume), 1.0);
    // Frees the name for the link made next. remove deletes a directory only when it is empty, so
    // it also needs Load to have put nothing inside.
    fs::remove(file());

    // A link: read through it, but the mode of whatever it points at is not
    // the game's to change.
    fs::path target = folder / "elsewhere.json";
    std::ofstream(target) << R"({"mailHost": "smtp.example.org"})";
    fs::permissions(target, fs::perms(0644));
    fs::create_symlink(target, file());
    // Drops the line about the directory, so the count of one below belongs to the load through
    // the link.
    log.Clear();
    ASSERT_TRUE(Settings::Load(folder));
    EXPECT_EQ(Settings::Get(Text::MailHost), "smtp.example.org");
    EXPECT_EQ(ModeOf(target), 0644u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("symbolic link"), std::string::npos) << log.lines()[0];
}

// Whatever stands at the name, start-up neither waits nor reads without end:
// a FIFO no one writes, a device, a link to either, a file far too large.
// Each is named in the log, left as it is, and the defaults are used.
TEST_F(SettingsTest, OddFilesAreRefusedByNameWithoutWaiting) {
    // A second FIFO under another name, for the case that links to one. With no writer, an
    // ordinary blocking open for reading would never return.
    fs::path fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each case builds its own odd file when its turn comes, since all of them use the same name.
    // An ASSERT inside a lambda leaves only the lambda, so the case would go on with the failure
    // recorded. The huge file holds 2 << 20 = 2097152 letters, about twice the limit of 1048576
    // bytes.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }, "it is a FIFO, not a regular file"},
        {"a link to a FIFO", [&] { fs::create_symlink(fifo, file()); }, "it is a FIFO, not a regular file"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file()); },
         "it is a character device, not a regular file"},
        {"a huge file", [&] { WriteSettings("{\"playerName\": \"" + std::string(2 << 20, 'x') + "\"}"); },
         "it is larger than 1048576 bytes"},
    };
    // Should the read wait after all, the test ends rather than hangs.
    ::alarm(20);
    // The one alarm of 20 seconds covers the whole loop. It is cancelled afterwards, because
    // SIGALRM would otherwise end the process during a later test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // symlink_status looks at the name itself and does not follow it, so a link counts as a
        // link. Had Load replaced it with a regular file, the type would differ below.
        auto before = fs::symlink_status(file()).type();
        log.Clear();
        EXPECT_FALSE(Settings::Load(folder));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("settings.json cannot be read (" + std::string(c.reason) + ")"),
                  std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(fs::symlink_status(file()).type(), before) << "left as it is";
        EXPECT_EQ(Settings::Get(Text::PlayerName), "");
        // After a refused load, saving must fail as well, or it would put a fresh file over
        // something the player may have placed there on purpose.
        EXPECT_FALSE(Settings::Save()) << "nothing is written in its place";
        // Removes the link and not its target, so the shared FIFO survives for the cases that need
        // it.
        fs::remove(file());
    }
    ::alarm(0);
}

// The mode belongs to the file, not to one of its names: a settings file
// with a second name gets a private file of its own, and the other name
// keeps its mode and its contents.
TEST_F(SettingsTest, AHardLinkedFileLeavesItsOtherNameAlone) {
    fs::path other = folder / "backup.json";
    std::string contents = R"({"mailHost": "smtp.example.org"})";
    std::ofstream(other) << contents;
    fs::permissions(other, fs::perms(0644));
    // Both names now lead to one inode, so changing the mode through either would show under both.
    // The 0644 and 0600 expected below can hold together only if the settings file has become a
    // separate file.
    fs::create_hard_link(other, file());

    ASSERT_TRUE(Settings::Load(folder));
    EXPECT_EQ(Settings::Get(Text::MailHost), "smtp.example.org");
    EXPECT_EQ(ModeOf(other), 0644u);
    EXPECT_EQ(ReadFile(other), contents);
    EXPECT_EQ(ModeOf(file()), 0600u);
    EXPECT_EQ(fs::hard_link_count(file()), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("other names"), std::string::npos) << log.lines()[0];
}

TEST_F(SettingsTest, EachIdentifierAndSecretCanComeFromTheEnvironment) {
    struct Case {
        const char* variable;
        Text key;
        const char* fileKey;
    };
    const Case cases[] = {
        {"SLOWMO_AD_APP_ID", Text::AdAppId, "adAppId"},
        {"SLOWMO_AD_INTERSTITIAL_UNIT_ID", Text::InterstitialUnitId, "interstitialUnitId"},
        {"SLOWMO_AD_COIN_UNIT_ID", Text::CoinUnitId, "coinUnitId"},
        {"SLOWMO_AD_REVIVE_UNIT_ID", Text::ReviveUnitId, "reviveUnitId"},
        {"SLOWMO_LEADERBOARD_ID", Text::LeaderboardId, "leaderboardId"},
        {"SLOWMO_MAIL_HOST", Text::MailHost, "mailHost"},
        {"SLOWMO_MAIL_SENDER", Text::MailSender, "mailSender"},
        {"SLOWMO_MAIL_PASSWORD", Text::MailPassword, "mailPassword"},
        {"SLOWMO_MAIL_RECIPIENT", Text::MailRecipient, "mailRecipient"},
        {"SLOWMO_MAIL_CA_FILE", Text::MailCaFile, "mailCaFile"},
        {"SLOWMO_PLAYER_NAME", Text::PlayerName, "playerName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // The double braces make an object with a single key. Only the setting under test is in
        // the file, with a value that differs from the override.
        WriteSettings(nlohmann::json{{c.fileKey, "value-from-file"}}.dump());

        ::setenv(c.variable, "value-from-env", 1);
        ASSERT_TRUE(Settings::Load(folder));
        EXPECT_EQ(Settings::Get(c.key), "value-from-env");
        ASSERT_TRUE(Settings::Save());
        // The override wins in Get, but Save writes the value the file had. Otherwise a password
        // given only through the environment would end up on disk.
        EXPECT_EQ(OnDisk()[c.fileKey], "value-from-file") << "an override is never written to the file";

        // An empty variable counts as unset.
        ::setenv(c.variable, "", 1);
        // Load is called again because the environment is read during loading, not on each Get.
        ASSERT_TRUE(Settings::Load(folder));
        EXPECT_EQ(Settings::Get(c.key), "value-from-file");
        ::unsetenv(c.variable);
    }
    ::setenv("SLOWMO_AD_COIN_UNIT_ID", "coins-from-env", 1);
    ASSERT_TRUE(Settings::Load(folder));
    // Overrides also reach the grouped ad identifiers. The file left by the loop sets only the
    // player name, so this value can come only from the environment.
    EXPECT_EQ(Settings::Ads().coinUnitId, "coins-from-env");
    ExpectLogWithout({"value-from", "coins-from-env"});
}

// The build names where feedback goes, so that a phone, which has no way to
// set it, still sends; a file or the environment still choose another.
TEST_F(SettingsTest, TheFeedbackRecipientFallsBackOnTheBuildsOwn) {
    struct Case {
        const char* name;
        const char* inFile;       // null: the key is missing
        const char* environment;  // null: unset
        std::string expected;
    };
    // The order of choice is environment, then file, then the build's own address. An empty string
    // in the file counts as missing.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, SLOWMO_DEFAULT_MAIL_RECIPIENT},
        {"empty in the file", "", nullptr, SLOWMO_DEFAULT_MAIL_RECIPIENT},
        {"set in the file", "me@example.org", nullptr, "me@example.org"},
        {"set in the environment", "me@example.org", "env@example.org", "env@example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.inFile ? nlohmann::json{{"mailRecipient", c.inFile}}.dump() : "{}");
        if (c.environment) ::setenv("SLOWMO_MAIL_RECIPIENT", c.environment, 1);
        ASSERT_TRUE(Settings::Load(folder));
        ::unsetenv("SLOWMO_MAIL_RECIPIENT");
        // The variable is already unset here, so the value proves that Load took the override in
        // and kept it.
        EXPECT_EQ(Settings::Get(Text::MailRecipient), c.expected);
        ASSERT_TRUE(Settings::Save());
        // A missing key is written as an empty string, so the fallback still applies on the next
        // start and a later build may name another address.
        EXPECT_EQ(OnDisk()["mailRecipient"], c.inFile ? c.inFile : "") << "the build's own is never written";
    }
    // Catches a build whose default recipient is empty or plainly not an address, which the
    // comparisons above would accept.
    EXPECT_NE(std::string(SLOWMO_DEFAULT_MAIL_RECIPIENT).find('@'), std::string::npos);
}

TEST_F(SettingsTest, AMalformedFileIsMovedAsideAndTheDefaultsUsed) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // The JSON parser's error messages quote the text it read last, so several cases put a secret
    // right where parsing stops. Logging such a message unchanged would fail the test.
    const Case cases[] = {
        {"cut short", R"({"mailPassword": "hunter2-secret", "mailHost": "smtp.exa)"},
        {"a broken escape inside the password", R"({"mailPassword": "hunter2-secret\q"})"},
        {"an unquoted value after the password",
         "{\"mailPassword\": \"hunter2-secret\",\n \"mailHost\": smtp.secret.example}"},
        {"not JSON at all", "mailPassword=hunter2-secret"},
        {"JSON but not an object", R"(["hunter2-secret"])"},
        // The parser throws another kind of error for it: it used to end the program.
        {"a number beyond a double", R"({"mailPassword": "hunter2-secret", "masterVolume": 1e999})"},
        {"empty", ""},
        // Copying or printing a value this deep overflowed the stack: the game did not start.
        {"nested 70,000 deep",
         R"({"mailPassword": "hunter2-secret", "x": )" + std::string(70000, '[') + std::string(70000, ']') + "}"},
        {"a key given twice", R"({"mailPassword": "hunter2-secret", "mailHost": "a", "mailHost": "b"})"},
        {"a key given twice deeper down", R"({"mailPassword": "hunter2-secret", "x": {"k": 1, "k": 2}})"},
        {"another format", R"({"format": 2, "mailPassword": "hunter2-secret"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::Reset();
        // Starts from an empty folder, so a file set aside by the previous case does not upset the
        // count of two below.
        fs::remove_all(folder);
        fs::create_directory(folder);
        WriteSettings(c.contents, 0644);
        log.Clear();

        // Load reports success although the contents were rejected, because a fresh file with the
        // defaults now stands in place.
        ASSERT_TRUE(Settings::Load(folder));

        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("settings.json.bad-"), std::string::npos) << log.lines()[0];
        ExpectLogWithout({"hunter2", "secret"});
        // Nothing is salvaged from a broken file: even a password that stood intact before the
        // error is dropped, and survives only in the copy set aside.
        EXPECT_EQ(Settings::Get(Text::MailPassword), "");
        EXPECT_EQ(Settings::Get(Text::MailHost), "");

        auto files = FilesIn(folder);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "settings.json");
        // rfind with position 0 tests for a prefix. The plain name sorts first because it is
        // itself a prefix of the other.
        ASSERT_EQ(files[1].string().rfind("settings.json.bad-", 0), 0u) << files[1];
        fs::path aside = folder / files[1];
        EXPECT_EQ(ReadFile(aside), c.contents) << "the broken file is kept as it was";
        EXPECT_EQ(ModeOf(aside), 0600u) << "the file set aside may hold the password";
        EXPECT_EQ(ModeOf(file()), 0600u);
        EXPECT_EQ(OnDisk()["mailPassword"], "");
    }
}

TEST_F(SettingsTest, ValuesOfTheWrongKindOrOutOfRangeFallBack) {
    WriteSettings(R"({"masterVolume": 7, "effectsVolume": -1, "joystickSize": 0.1, "joystickOpacity": "faint",
                     "fullscreen": "yes", "screenShake": false, "mailHost": 5, "mailPassword": "pw-secret-9"})");
    ASSERT_TRUE(Settings::Load(folder));
    // A number out of range moves to the nearest bound: 7 becomes 1.0, -1 becomes 0.0 and a
    // joystick size of 0.1 becomes 0.5. A value of the wrong kind, such as "faint", gives the
    // default instead.
    EXPECT_EQ(Settings::Get(Number::MasterVolume), 1.0);
    EXPECT_EQ(Settings::Get(Number::EffectsVolume), 0.0);
    EXPECT_EQ(Settings::Get(Number::JoystickSize), 0.5);
    EXPECT_EQ(Settings::Get(Number::JoystickOpacity), 1.0);
    EXPECT_FALSE(Settings::Get(Flag::Fullscreen));
    // False differs from the default of true, so this shows that good values are still read beside
    // bad ones.
    EXPECT_FALSE(Settings::Get(Flag::ScreenShake));
    EXPECT_EQ(Settings::Get(Text::MailHost), "");
    EXPECT_EQ(Settings::Get(Text::MailPassword), "pw-secret-9");
    ASSERT_EQ(log.lines().size(), 1u);
    // The line names the keys of the wrong kind but must not repeat their values, since a
    // misplaced value could be a secret.
    EXPECT_NE(log.lines()[0].find("joystickOpacity, fullscreen, mailHost"), std::string::npos) << log.lines()[0];
    ExpectLogWithout({"faint", "yes", "pw-secret-9"});

    Settings::Set(Number::JoystickOpacity, 0.0);
    Settings::Set(Number::JoystickSize, 9.0);
    // Set keeps to the same kind of limits as Load: 0.0 rises to 0.2, and the size of 9.0 drops to
    // 2.0.
    EXPECT_EQ(Settings::Get(Number::JoystickOpacity), 0.2);
    EXPECT_EQ(Settings::Get(Number::JoystickSize), 2.0);
}

TEST_F(SettingsTest, AnUnusableFolderKeepsTheDefaultsAndSavesNothing) {
    ::setenv("SLOWMO_MAIL_PASSWORD", "env-secret-1", 1);
    EXPECT_FALSE(Settings::Load(folder / "missing"));
    EXPECT_EQ(Settings::Get(Number::MasterVolume), 1.0);
    EXPECT_EQ(Settings::Get(Text::MailPassword), "env-secret-1");
    EXPECT_FALSE(Settings::Save());
    // Neither Load nor Save may create the missing folder.
    EXPECT_FALSE(fs::exists(folder / "missing"));
    ExpectLogWithout({"env-secret-1"});

    // Without a data folder at all the overrides still count.
    EXPECT_FALSE(Settings::Load({}));
    EXPECT_EQ(Settings::Get(Text::MailPassword), "env-secret-1");
}

}  // namespace

// The game server's address is in the file only once the player put it there.
TEST_F(SettingsTest, TheGameServerIsSavedOnlyWhenSet) {
    WriteSettings(R"({"gameServer": "https://board.example.org"})");
    ASSERT_TRUE(Settings::Load(folder));
    EXPECT_EQ(Settings::Get(Text::GameServer), "https://board.example.org");
    ASSERT_TRUE(Settings::Save());
    EXPECT_EQ(OnDisk()["gameServer"], "https://board.example.org");

    // Clearing the address removes its key on the next save, unlike the mail recipient, which
    // stays in the file as an empty string.
    Settings::Set(Text::GameServer, "");
    ASSERT_TRUE(Settings::Save());
    EXPECT_FALSE(OnDisk().contains("gameServer"));
}
