// The verifier's scratch folder out of room: a replay that could not be
// written, or that failed with less room than it may use, proves nothing
// either way; the report goes back to the queue instead of being refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/RealRound.h"
#include "server/sqlite/SqliteStore.h"
#include "server/verify/Verifier.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace server {

TEST(Verifier, NoRoomInTheScratchFolderPutsTheReportBackUnjudged) {
    const servertest::RealRound& round = servertest::TheRealRound();
    ASSERT_GT(round.score, 0);
    testsupport::TempFolder folder("slowmo-server-verifier");
    std::string scratch = folder / "scratch";
    std::filesystem::create_directories(scratch);
    testsupport::SmallDisk disk(scratch, 2048);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    SqliteStore store(folder / "board.db");
    Metrics metrics;
    VerifierSettings settings;
    settings.gameBinary = SLOWMO_BINARY;
    settings.scratchDir = scratch;
    settings.limits.fileBytes = int64_t(1) << 20;
    Verifier verifier(store, settings, metrics, [](const std::string&) {});
    std::string error;
    ASSERT_TRUE(verifier.ReadIdentity(error)) << error;

    const VerificationJob honest{1, 1, round.score, 0, round.recording};
    const VerificationJob forged{2, 1, round.score + 1, 0, round.recording};
    EXPECT_TRUE(verifier.Verify(honest).verified) << "with room";
    Verdict refused = verifier.Verify(forged);
    EXPECT_FALSE(refused.verified || refused.putBack) << "with room a forged score is refused";

    disk.Fill();
    std::string filler = scratch + "/filler";
    const uintmax_t full = std::filesystem::file_size(filler);
    struct Case {
        const char* what;
        uintmax_t room;
    };
    const Case cases[] = {
        {"no room for the recording", 0},
        {"room for the recording, not for all a replay may write", 400 << 10},
    };
    for (const Case& c : cases) {
        std::filesystem::resize_file(filler, full - c.room);
        Verdict forgedVerdict = verifier.Verify(forged);
        EXPECT_TRUE(forgedVerdict.putBack) << c.what << ": " << forgedVerdict.reason;
        EXPECT_FALSE(forgedVerdict.verified) << c.what;
        EXPECT_NE(forgedVerdict.reason.find("full"), std::string::npos) << forgedVerdict.reason;
        // An honest replay that still had room to finish is proven all the same.
        Verdict honestVerdict = verifier.Verify(honest);
        EXPECT_TRUE(honestVerdict.putBack || honestVerdict.verified) << c.what << ": " << honestVerdict.reason;
    }
}

}  // namespace server
