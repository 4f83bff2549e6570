#pragma once
// Weeks of the board run from Monday 00:00 UTC; a week's number counts
// from the week of 1970-01-01 (a Thursday).
#include <cstdint>

namespace server {

inline int64_t WeekOf(int64_t unixSeconds) {
    int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
    int64_t sinceMonday = days + 3;  // 1969-12-29 was a Monday
    return sinceMonday >= 0 ? sinceMonday / 7 : (sinceMonday - 6) / 7;
}

}  // namespace server
