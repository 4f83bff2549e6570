#pragma once
// Running the program and reading files, for the balance tests.
#include <string>

namespace balance_test {

struct Result {
    int exitCode = -1;
    std::string output;  // standard output and error
};

// Runs a shell command without a display, its per-user folder inside `home`.
Result Shell(const std::string& command, const std::string& home);
std::string ReadFile(const std::string& path);
bool Has(const std::string& text, const std::string& part);

// A fresh folder under /tmp, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace balance_test
