#pragma once
// A real disk of a few hundred kilobytes mounted on a folder (a tmpfs), that
// a test fills to the last byte or turns read-only. Mounting needs root with
// the right to mount; where that is missing, mounted() is false and the test
// says so and skips.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace testsupport {

class SmallDisk {
public:
    SmallDisk(const std::string& folder, int kilobytes) : folder_(folder) {
        std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) why_ = std::string("cannot mount a small disk on ") + folder + ": " + std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Writes a filler file until the disk refuses another byte.
    void Fill() {
        std::ofstream filler(folder_ + "/filler", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {}
        filler.clear();
        for (int i = 0; i < 4096 && filler.put('f') && filler.flush(); ++i) {}
    }
    bool MakeReadOnly() { return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testsupport
