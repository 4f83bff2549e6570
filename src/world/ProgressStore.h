#pragma once
// The progress store: one process-wide persistent map from case-sensitive
// text keys to 32-bit integers or texts. A key never written reads as 0 or as
// the empty text; a key read with the other kind reads as the default.
//
// Reads come from memory. Writes are kept in memory and committed to the
// database file in one transaction by Commit(), which the game calls at the
// end of every frame and when it closes, is suspended or loses focus.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace world {

class ProgressStore {
public:
    using Value = std::variant<int32_t, std::string>;

    // The process-wide store. Without an opened file it is an in-memory store
    // (tests, and runs whose data folder cannot be used).
    static ProgressStore& Instance();

    // Opens (or creates) the database at `path` and makes it the instance's
    // backing file, replacing what the instance held. A file that is not a
    // valid store is moved aside (the log names the new path) and the store
    // starts empty; so does what is no file (a directory, a link to
    // nothing). A valid store that cannot be written (read-only, a full
    // disk, another program's lock, a link) is read and never written.
    // Returns false only when no file could be used at all; the store then
    // keeps working in memory.
    static bool Open(const std::string& path);
    // Drops the backing file and every value: an empty in-memory store.
    static void Reset();
    // Commits pending writes in one transaction. Idempotent. True when it
    // wrote something. Writes that could not be committed (a full disk,
    // another program's lock, which a commit waits for 2 ms at most) stay
    // pending, in memory, for the next commit.
    static bool Commit();
    // Commits and closes the file, waiting up to a second for a lock; the
    // values stay readable in memory. False when writes could not be saved
    // (they are lost; the log says how many).
    static bool Close();
    // What the player should know about the saving of progress, in a few
    // words; empty while all is well.
    static std::string Trouble();
    // The file was opened for reading only.
    static bool ReadOnly();
    // In a forked copy of the process: the values stay in memory, and the
    // parent's file is never touched again from here, not even to close it.
    static void LeaveFileToParent();

    static int32_t ReadInt(std::string_view key);
    static void WriteInt(std::string_view key, int32_t value);
    static std::string ReadText(std::string_view key);
    static void WriteText(std::string_view key, std::string_view value);

    // Every key with its value (state dumps).
    static std::map<std::string, Value, std::less<>> Snapshot();
    static std::string FilePath();

    struct Backend;  // the database file, engine/storage

private:
    ProgressStore();
    ~ProgressStore();
    void Store(std::string_view key, Value value);
    bool CommitPending();
    bool CloseFile();

    // Hashes texts and views alike, so a read by view needs no allocation.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    // Read several times a frame: hashed rather than ordered.
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    std::map<std::string, Value, std::less<>> pending_;
    std::unique_ptr<Backend> backend_;
    bool commitFailed_ = false;
    bool inMemoryOnly_ = false;  // Open() found no usable file
};

}  // namespace world
