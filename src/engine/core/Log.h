#pragma once
// The engine log: one line of text per call. Lines go to stderr, and tests can
// capture them instead.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    static void Write(std::string_view line);
    // A developer's line: captured as any other, on stderr only when the
    // environment sets SLOWMO_DEBUG_LOG (a player has no use for it).
    static void Debug(std::string_view line);

    // Captures every line written while alive (and keeps them off stderr).
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<std::string>& lines() const { return lines_; }
        bool Contains(std::string_view line) const;
        size_t Count(std::string_view line) const;
        void Clear() { lines_.clear(); }

    private:
        friend class Log;
        std::vector<std::string> lines_;
        Capture* previous_ = nullptr;
    };

    // Silences stderr output (headless benchmark runs); capture still works.
    static void SetQuiet(bool quiet);
};

}  // namespace engine
