/*
 * Draws into memory without a window, and saves a renderer's picture as a PNG. SaveScreenshot
 * reads the pixels into a surface, has SDL_image encode them into a MemoryFile, and hands the
 * finished bytes to WriteWhole, the one step that touches the disk. A failure at any step skips
 * the later ones and ends in a single log line that takes its reason from SDL_GetError.
 */
#include "targets/desktop/Screenshot.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace targets {

namespace {

// The PNG is made in memory first: SDL's file writer ignores a failing
// close, so a full disk would leave an empty file reported as saved.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    size_t at = 0;

    static MemoryFile& Of(SDL_RWops* rw) { return *static_cast<MemoryFile*>(rw->hidden.unknown.data1); }

    // The stream only borrows `file`, which must outlive it.
    static SDL_RWops* Open(MemoryFile& file) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &file;
        rw->size = [](SDL_RWops* rw) { return Sint64(Of(rw).bytes.size()); };
        rw->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
            MemoryFile& f = Of(rw);
            Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(f.at) : Sint64(f.bytes.size());
            // A position past the end is allowed: a read there yields nothing, and a write first
            // fills the gap with zeros through resize.
            if (base + offset < 0) return SDL_SetError("seek before the start");
            f.at = size_t(base + offset);
            return Sint64(f.at);
        };
        rw->read = [](SDL_RWops* rw, void* to, size_t size, size_t count) -> size_t {
            MemoryFile& f = Of(rw);
            // Only whole items are read: with 10 bytes left and a size of 4, the count is at most
            // 2. A size of 0 is caught before the division.
            size_t n = size == 0 || f.at >= f.bytes.size() ? 0 : std::min(count, (f.bytes.size() - f.at) / size);
            if (n > 0) std::memcpy(to, f.bytes.data() + f.at, n * size);
            f.at += n * size;
            return n;
        };
        rw->write = [](SDL_RWops* rw, const void* from, size_t size, size_t count) -> size_t {
            MemoryFile& f = Of(rw);
            size_t n = size * count;
            if (f.bytes.size() < f.at + n) f.bytes.resize(f.at + n);
            if (n > 0) std::memcpy(f.bytes.data() + f.at, from, n);
            f.at += n;
            return count;
        };
        // Frees the stream alone; the bytes stay in the MemoryFile for the caller.
        rw->close = [](SDL_RWops* rw) {
            SDL_FreeRW(rw);
            return 0;
        };
        return rw;
    }
};

// Every byte written and the file closed without an error, or the reason.
// A regular file left half-written is removed. A FIFO without a reader is
// refused at once rather than waited on.
std::string WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return std::strerror(errno);
    std::string why;
    for (size_t done = 0; why.empty() && done < bytes.size();) {
        // A write may take only part of the bytes, so the loop goes on from `done`. An interrupted
        // call is simply repeated.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            why = n < 0 ? std::strerror(errno) : "nothing written";
        else
            done += size_t(n);
    }
    // The file's kind has to be asked while the descriptor is open. Only a regular file is removed
    // after a failure, so a device or FIFO named as the path stays in place.
    struct stat info {};
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Closing can report a write error that came late, but an earlier reason is kept.
    if (::close(fd) != 0 && why.empty()) why = std::strerror(errno);
    if (!why.empty() && regular) ::unlink(path.c_str());
    return why;
}

}  // namespace

OffscreenTarget::OffscreenTarget(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // The renderer is made only on an existing surface, so ok() need test the renderer alone.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first, since it draws on the surface.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

engine::Color OffscreenTarget::PixelAt(int x, int y) const {
    // Outside the picture the alpha is 0, which tells such a result from a drawn pixel, whose
    // alpha is 1.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    // Rows are stepped by pitch, not by width times 4, because a row may be padded.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + size_t(y) * surface_->pitch;
    Uint32 pixel;
    SDL_memcpy(&pixel, row + size_t(x) * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, surface_->format, &r, &g, &b, &a);
    return {r / 255.f, g / 255.f, b / 255.f, 1};
}

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        engine::Log::Write(std::string("Screenshot: no picture to save: ") + SDL_GetError());
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // The window's alpha means nothing; a PNG viewer would show it.
        SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<Uint8*>(shot->pixels) + size_t(y) * shot->pitch;
            // RGBA32 means the byte order R, G, B, A on every platform, so the alpha of pixel 2 is
            // byte 11.
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
        MemoryFile png;
        SDL_RWops* rw = MemoryFile::Open(png);
        // The last argument makes SDL_image close the stream, so `rw` must not be used or freed
        // afterwards.
        ok = rw && IMG_SavePNG_RW(shot, rw, 1) == 0;
        if (ok) {
            std::string why = WriteWhole(path, png.bytes);
            // Passes the reason on to the log line below, which reads SDL_GetError. The "%s" keeps
            // a percent sign in it from being read as a format.
            if (!why.empty()) SDL_SetError("%s", why.c_str());
            ok = why.empty();
        }
    }
    if (!ok)
        engine::Log::Write("Screenshot '" + path + "' failed: " + SDL_GetError());
    else
        engine::Log::Write("Screenshot saved: " + path);
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace targets
