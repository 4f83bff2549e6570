#pragma once
// Where a new window goes on a display: the size asked for when it fits the
// display's usable area (the screen less its panels and docks) with room for
// the window's frame, else the largest window of the same shape that does;
// centred on that area either way.
#include <algorithm>
#include <cmath>

namespace targets {

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Share of the usable area a window may take, leaving room for its title
// bar and borders, which are unknown before it opens.
inline constexpr float kWindowRoom = 0.92f;

inline WindowRect PlaceWindow(int wantWidth, int wantHeight, WindowRect usable) {
    WindowRect r{0, 0, std::max(wantWidth, 1), std::max(wantHeight, 1)};
    if (usable.width <= 0 || usable.height <= 0) return r;
    float roomW = usable.width * kWindowRoom, roomH = usable.height * kWindowRoom;
    if (r.width > roomW || r.height > roomH) {
        float k = std::min(roomW / r.width, roomH / r.height);
        r.width = std::max(1, int(std::floor(r.width * k)));
        r.height = std::max(1, int(std::floor(r.height * k)));
    }
    r.x = usable.x + (usable.width - r.width) / 2;
    r.y = usable.y + (usable.height - r.height) / 2;
    return r;
}

}  // namespace targets
