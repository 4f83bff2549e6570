#pragma once
// A disk that fills up on request: SQLite's own file layer with every write
// to the store's files failing as a full disk does (SQLITE_FULL) while
// `full` is set, and databases opened as files without write permission
// while `readOnly` is set (the owner of every file, root, can write to all),
// and its waits for a lock counted. Made the default for the life of the
// object, so the code under test opens its files through it without knowing.
#include <sqlite3.h>

namespace testsupport {

class FailingDisk {
public:
    FailingDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "slowmo-failing-disk";
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        vfs_.xSleep = &Sleep;
        sqlite3_vfs_register(&vfs_, 1);
        Instance() = this;
    }
    ~FailingDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        Instance() = nullptr;
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    bool full = false;
    bool readOnly = false;
    int refusedWrites = 0;
    // What SQLite's waits for a lock asked for, in all.
    long long sleptMicroseconds = 0;

private:
    struct File {
        // Must stay first: SQLite sees the wrapper as a plain sqlite3_file and reads its method
        // table from here.
        sqlite3_file base;
        sqlite3_file* real;
    };
    static FailingDisk*& Instance() {
        static FailingDisk* disk = nullptr;
        return disk;
    }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool Refuse() {
        FailingDisk* disk = Instance();
        if (!disk || !disk->full) return false;
        ++disk->refusedWrites;
        return true;
    }

    static int Sleep(sqlite3_vfs* vfs, int microseconds) {
        auto* disk = static_cast<FailingDisk*>(vfs->pAppData);
        disk->sleptMicroseconds += microseconds;
        return disk->real_->xSleep(disk->real_, microseconds);
    }
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* disk = static_cast<FailingDisk*>(vfs->pAppData);
        if (disk->readOnly && (flags & SQLITE_OPEN_MAIN_DB))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        auto* wrapper = reinterpret_cast<File*>(file);
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        int rc = disk->real_->xOpen(disk->real_, name, wrapper->real, flags, outFlags);
        wrapper->base.pMethods = rc == SQLITE_OK ? Methods(wrapper->real->pMethods) : nullptr;
        return rc;
    }
    static const sqlite3_io_methods* Methods(const sqlite3_io_methods* real) {
        // Every file of the default layer shares one table of methods.
        static sqlite3_io_methods methods;
        methods = *real;
        methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        methods.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
            return Real(f)->pMethods->xRead(Real(f), p, n, o);
        };
        methods.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
            return Refuse() ? SQLITE_FULL : Real(f)->pMethods->xWrite(Real(f), p, n, o);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
        methods.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
        methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return Real(f)->pMethods->xFileControl(Real(f), op, a);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
        };
        methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return Real(f)->pMethods->xFetch(Real(f), o, n, p);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), o, p);
        };
        return &methods;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace testsupport
