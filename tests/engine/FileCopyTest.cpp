/*
 * Checks copying a file on disk, both the result at the target and the error code when a copy is
 * refused. Each test works in a temporary folder that the fixture makes before it and deletes
 * after it, and builds its paths through At(). Files are written and read back with the engine's
 * own text helpers, so these tests also depend on those keeping every byte.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/FileCopy.h"
#include "engine/core/FileText.h"

namespace {

namespace fs = std::filesystem;

class FileCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders; a leftover folder under the same id is cleared first.
        dir_ = fs::temp_directory_path() / ("slowmo_file_copy_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string At(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The bytes (past one read's chunk, a NUL among them) and the permissions
// arrive; a copy over an existing file only when asked for.
TEST_F(FileCopy, CopiesBytesAndPermissions) {
    std::string bytes(200000, 'a');
    bytes[7] = '\0';
    bytes.back() = 'z';
    ASSERT_EQ(engine::WriteFileText(At("from.db"), bytes), "");
    ::chmod(At("from.db").c_str(), 0640);
    std::error_code ec;
    ASSERT_TRUE(engine::CopyFileBytes(At("from.db"), At("to.db"), ec)) << ec.message();
    EXPECT_EQ(engine::ReadFileText(At("to.db")), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(At("to.db").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(engine::WriteFileText(At("from.db"), "newer"), "");
    EXPECT_FALSE(engine::CopyFileBytes(At("from.db"), At("to.db"), ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(engine::ReadFileText(At("to.db")), bytes);
    EXPECT_TRUE(engine::CopyFileBytes(At("from.db"), At("to.db"), ec, true)) << ec.message();
    // Five bytes replace 200000, so this also shows that no tail of the longer file remains.
    EXPECT_EQ(engine::ReadFileText(At("to.db")), "newer");
}

// What cannot be copied says why and makes nothing at the target.
TEST_F(FileCopy, RefusesWhatItCannotCopy) {
    ASSERT_EQ(engine::WriteFileText(At("file"), "x"), "");
    fs::create_directories(dir_ / "folder");
    struct Case {
        const char* from;
        const char* to;
        std::errc why;
    };
    // The first and third cases expect the same error for different reasons: the source is absent
    // in one, the target's folder in the other.
    for (const Case& c : {Case{"missing", "to-1", std::errc::no_such_file_or_directory},
                          Case{"folder", "to-2", std::errc::not_supported},
                          Case{"file", "no-folder/to-3", std::errc::no_such_file_or_directory}}) {
        SCOPED_TRACE(c.from);
        std::error_code ec;
        EXPECT_FALSE(engine::CopyFileBytes(At(c.from), At(c.to), ec));
        EXPECT_EQ(ec, c.why);
        EXPECT_FALSE(fs::exists(At(c.to)));
    }
}

}  // namespace
