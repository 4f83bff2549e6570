#include "world/ProgressStore.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueFile.h"

namespace world {

struct ProgressStore::Backend {
    std::unique_ptr<engine::storage::KeyValueFile> file;
};

ProgressStore& ProgressStore::Instance() {
    static ProgressStore store;
    return store;
}

ProgressStore::ProgressStore() = default;

// A run that ends without Close() still keeps its last writes.
ProgressStore::~ProgressStore() {
    CloseFile();
}

bool ProgressStore::Open(const std::string& path) {
    ProgressStore& store = Instance();
    store.CloseFile();
    store.values_.clear();
    store.commitFailed_ = false;
    auto file = engine::storage::KeyValueFile::Open(path);
    store.inMemoryOnly_ = !file;
    if (!file) return false;
    engine::storage::KeyValueFile::Loaded loaded = file->TakeLoaded();
    store.values_.reserve(loaded.size());
    for (auto& [key, value] : loaded) store.values_.emplace(std::move(key), std::move(value));
    store.backend_ = std::make_unique<Backend>(Backend{std::move(file)});
    return true;
}

void ProgressStore::Reset() {
    ProgressStore& store = Instance();
    store.CloseFile();
    store.values_.clear();
    store.commitFailed_ = false;
    store.inMemoryOnly_ = false;
}

bool ProgressStore::Commit() {
    return Instance().CommitPending();
}

bool ProgressStore::Close() {
    return Instance().CloseFile();
}

std::string ProgressStore::Trouble() {
    const ProgressStore& store = Instance();
    if (store.commitFailed_ && store.backend_ && store.backend_->file->Locked())
        return "Progress waits: another program holds the store";
    if (store.commitFailed_) return "Progress could not be saved";
    if (store.backend_ && store.backend_->file->ReadOnly()) return "Progress is read-only: nothing is saved";
    if (store.inMemoryOnly_) return "Progress is not being saved";
    return {};
}

void ProgressStore::LeaveFileToParent() {
    ProgressStore& store = Instance();
    // The database handle belongs to the parent's process: dropped unclosed.
    static_cast<void>(store.backend_.release());
    store.pending_.clear();
}

bool ProgressStore::ReadOnly() {
    const auto& backend = Instance().backend_;
    return backend && backend->file->ReadOnly();
}

int32_t ProgressStore::ReadInt(std::string_view key) {
    const auto& values = Instance().values_;
    auto found = values.find(key);
    if (found == values.end()) return 0;
    // A key holding the other kind gives a null pointer here, and so the default, without an
    // exception.
    const auto* number = std::get_if<int32_t>(&found->second);
    return number ? *number : 0;
}

void ProgressStore::WriteInt(std::string_view key, int32_t value) {
    Instance().Store(key, value);
}

std::string ProgressStore::ReadText(std::string_view key) {
    const auto& values = Instance().values_;
    auto found = values.find(key);
    if (found == values.end()) return {};
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? *text : std::string();
}

void ProgressStore::WriteText(std::string_view key, std::string_view value) {
    Instance().Store(key, std::string(value));
}

std::map<std::string, ProgressStore::Value, std::less<>> ProgressStore::Snapshot() {
    // Sorted once, then each key put at the end: a big store's keys put into
    // the tree one by one, in hash order, cost several times more. The sort
    // compares the first eight bytes as a number before it reads the texts.
    struct Entry {
        uint64_t prefix;
        const std::pair<const std::string, Value>* entry;
    };
    const auto& values = Instance().values_;
    std::vector<Entry> entries;
    entries.reserve(values.size());
    for (const auto& entry : values) {
        uint64_t prefix = 0;
        for (size_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < entry.first.size() ? uint8_t(entry.first[i]) : 0);
        entries.push_back({prefix, &entry});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.entry->first < b.entry->first;
    });
    std::map<std::string, Value, std::less<>> snapshot;
    for (const Entry& e : entries) snapshot.emplace_hint(snapshot.end(), e.entry->first, e.entry->second);
    return snapshot;
}

std::string ProgressStore::FilePath() {
    const auto& backend = Instance().backend_;
    return backend ? backend->file->Path() : std::string();
}

void ProgressStore::Store(std::string_view key, Value value) {
    auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (found->second != value) {
        // Values of different kinds compare unequal, so writing a text over an integer replaces
        // it.
        found->second = value;
    } else if (!pending_.contains(key)) {
        // The file already holds it: some keys are rewritten with the same
        // value every few frames, and that costs no transaction.
        return;
    }
    if (!backend_ || backend_->file->ReadOnly()) return;
    // Only the latest value of a key is queued: writing 5 and then 7 before a commit sends just 7.
    auto queued = pending_.find(key);
    if (queued == pending_.end())
        pending_.emplace(std::string(key), std::move(value));
    else
        queued->second = std::move(value);
}

// A failed batch stays pending and goes with the next commit.
bool ProgressStore::CommitPending() {
    // False means that nothing was written, whether because there was nothing to write or because
    // the commit failed. The failure flag is left as it is when there is nothing to try.
    if (pending_.empty() || !backend_) return false;
    commitFailed_ = !backend_->file->Apply(pending_);
    if (commitFailed_) return false;
    pending_.clear();
    return true;
}

bool ProgressStore::CloseFile() {
    // A lock that outlasted a frame's wait may still be let go in time.
    if (backend_) backend_->file->WaitLongerForLocks();
    CommitPending();
    bool saved = pending_.empty();
    if (!saved)
        engine::Log::Write("ProgressStore: " + std::to_string(pending_.size()) +
                           " changed keys could not be saved to " + backend_->file->Path() +
                           " before it closed; they are lost");
    pending_.clear();
    backend_.reset();
    return saved;
}

}  // namespace world
