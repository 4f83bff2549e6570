#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileText.h"

namespace {

// Every byte as written (line ends, NUL, bytes past a read's chunk), an
// empty file as empty, and a path that does not open as nothing.
TEST(FileText, ReadsEveryByteOrNothing) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("slowmo_file_text_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string big(40000, 'x');
    for (size_t i = 0; i < big.size(); i += 97) big[i] = char(i % 256);
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"lines.txt", std::string("a\r\nb\n\0c", 7)}, Case{"empty.txt", ""}, Case{"big.bin", big}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        std::optional<std::string> read = engine::ReadFileText((dir / c.name).string());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.bytes);
    }
    EXPECT_FALSE(engine::ReadFileText((dir / "missing.txt").string()).has_value());
    fs::remove_all(dir);
}

// Written whole over what was there, read back byte for byte; a folder that
// is not there says why and leaves nothing.
TEST(FileText, WritesEveryByteOrSaysWhy) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("slowmo_file_write_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "out.json").string();
    std::string big(70000, 'y');
    big[12345] = '\0';
    for (const std::string& text : {std::string("longer text first\n"), std::string("short"), big, std::string()}) {
        EXPECT_EQ(engine::WriteFileText(path, text), "");
        EXPECT_EQ(engine::ReadFileText(path), text);
    }
    std::string missing = (dir / "no-folder" / "out.json").string();
    EXPECT_EQ(engine::WriteFileText(missing, "x"), "cannot be written: No such file or directory");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(engine::WriteFileText(dir.string(), "x").rfind("cannot be written: ", 0), 0u);
    fs::remove_all(dir);
}

}  // namespace
