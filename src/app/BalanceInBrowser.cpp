// The browser build's balance runs: none. A balance run plays each round in
// a process of its own, which a page cannot start; leaving the runner, its
// report and its plots out keeps them out of the page's download.
#include <cstdio>

#include "app/Balance.h"

namespace app {

namespace {

int Unavailable(const char* what) {
    std::fprintf(stderr, "%s plays each round in a process of its own: run it with the desktop build.\n", what);
    return 1;
}

}  // namespace

int RunBalance(const Options&, uint64_t) {
    return Unavailable("--balance");
}

int MergeBalance(const Options&) {
    return Unavailable("--balance-merge");
}

}  // namespace app
