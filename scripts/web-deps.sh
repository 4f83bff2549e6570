#!/usr/bin/env bash
# Builds the C libraries the browser build needs from Debian's source
# packages with Debian's emscripten, once, into a cache outside the checkout:
#
#   ${SLOWMO_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/slowmo-web}/<lib>-<version>/
#
# each with include/ and lib/ and a .built stamp (SLOWMO_WEB_JOBS: parallel
# jobs, all cores by default). Idempotent: a library whose
# stamp is there is not built again, so CI (a clean checkout on the same
# machine) and a second build reuse them. Prints the cache folder last.
#
# Emscripten's own ports download their sources and do not work here; the
# source packages come through apt from a deb-src line derived from the
# machine's own package list (no address is written here).
set -euo pipefail

cache="${SLOWMO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/slowmo-web}"
jobs="${SLOWMO_WEB_JOBS:-$(nproc)}"
mkdir -p "$cache"
# Several builds (worktrees, CI) may start at once: one builds, the others wait.
exec 9>"$cache/.lock"
flock 9

sdl_version=2.26.5
box2d_version=2.4.1
sqlite_version=3.40.1

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else echo "web-deps: need root or sudo for: $*" >&2; exit 1; fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# The toolchain and what the builds use from the host.
need=()
for p in emscripten dpkg-dev cmake ninja-build nlohmann-json3-dev nodejs node-acorn brotli gzip python3; do
  installed "$p" || need+=("$p")
done
updated=0
if [ ${#need[@]} -gt 0 ]; then
  echo "web-deps: installing ${need[*]}" >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  updated=1
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# emcc's optimiser (acorn) is a Debian node package outside node's own path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EM_CACHE="$cache/emcache"
if [ ! -d "$EM_CACHE" ]; then
  # Debian's cache is read-only; a writable copy lets emcc add the system
  # libraries it builds (libc++ with exceptions, ...) once.
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
fi

sources_ready=0
with_sources() {
  [ "$sources_ready" -eq 1 ] && return 0
  local list=/etc/apt/sources.list.d/slowmo-web-src.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list" >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/slowmo-web-src.list >/dev/null
    else
      echo "web-deps: no package list to derive a source line from" >&2; exit 1
    fi
    updated=0
  fi
  if [ "$updated" -eq 0 ]; then as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq; updated=1; fi
  sources_ready=1
}

# fetch PACKAGE VERSION-PREFIX DIR: unpacks the source package into DIR/src.
fetch() {
  local package=$1 version=$2 dir=$3
  with_sources
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq --download-only "$package" >/dev/null 2>&1 || apt-get source -qq --download-only "$package")
  local dsc
  dsc=$(ls "$dir"/*.dsc | head -1)
  case "$dsc" in *"_$version"*) ;; *) echo "web-deps: $package source is $dsc, expected $version" >&2; exit 1;; esac
  (cd "$dir" && dpkg-source --no-check -x "$(basename "$dsc")" src >/dev/null)
}

stamp() { [ -f "$1/.built" ]; }

build_sdl() {
  # Without what the browser's WebGL renderer never reaches (the software
  # renderer and its line and rectangle blending, YUV, run-length and
  # palette blits) nor the fast pixel format conversions: the game's
  # pictures are made in a format the renderer takes as it is, and any other
  # conversion still works through SDL's one generic blit. Together half of
  # SDL's share of the download. Built for size: a frame spends a few
  # hundredths of a millisecond in SDL.
  local out="$cache/sdl2-$sdl_version-lean3"
  stamp "$out" && return 0
  echo "web-deps: SDL2 $sdl_version (the configure step takes a few minutes)" >&2
  local work="$cache/work/sdl2"
  fetch libsdl2 "$sdl_version" "$work"
  emcmake cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    "-DCMAKE_C_FLAGS=-DSDL_VIDEO_RENDER_SW=0 -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_A=0 -DSDL_HAVE_BLIT_N=0 -DSDL_HAVE_BLIT_N_RGB565=0 -DSDL_HAVE_BLIT_AUTO=0" \
    -DCMAKE_INSTALL_PREFIX="$out" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log"; exit 1; }
  cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  touch "$out/.built"
  rm -rf "$work"
}

build_box2d() {
  local out="$cache/box2d-$box2d_version"
  stamp "$out" && return 0
  echo "web-deps: Box2D $box2d_version" >&2
  local work="$cache/work/box2d"
  fetch box2d "$box2d_version" "$work"
  emcmake cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF -DBUILD_SHARED_LIBS=OFF >"$work/configure.log" 2>&1 || { tail -40 "$work/configure.log"; exit 1; }
  cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  touch "$out/.built"
  rm -rf "$work"
}

build_sqlite() {
  # Built for size, without the parts the store never uses: SQLite is a
  # third of the program's download otherwise. What changes the SQL grammar
  # is left out of the generated parser too (OPTS reaches lemon and the
  # keyword table). Kept: WAL, pragmas (integrity_check), upsert, CHECK and
  # IN lists, which the store uses; ATTACH and VACUUM, which the rest of
  # SQLite does not build without.
  local out="$cache/sqlite-$sqlite_version-small2"
  local omit="-DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_VIRTUALTABLE
    -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_AUTOVACUUM -DSQLITE_OMIT_CTE
    -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_REINDEX
    -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_LOCALTIME -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_GENERATED_COLUMNS
    -DSQLITE_OMIT_COMPOUND_SELECT -DSQLITE_OMIT_AUTOMATIC_INDEX -DSQLITE_OMIT_COMPILEOPTION_DIAGS
    -DSQLITE_OMIT_XFER_OPT -DSQLITE_OMIT_BETWEEN_OPTIMIZATION -DSQLITE_OMIT_LIKE_OPTIMIZATION
    -DSQLITE_OMIT_OR_OPTIMIZATION -DSQLITE_OMIT_CASE_SENSITIVE_LIKE_PRAGMA"
  omit=$(echo $omit)
  stamp "$out" && return 0
  echo "web-deps: SQLite $sqlite_version" >&2
  local work="$cache/work/sqlite"
  fetch sqlite3 "$sqlite_version" "$work"
  # Debian's source has no amalgamation: make it with the host compiler.
  (cd "$work/src" && ./configure --disable-tcl >"$work/configure.log" 2>&1 && make -j "$jobs" sqlite3.c OPTS="$omit" >"$work/build.log" 2>&1) \
    || { tail -40 "$work/configure.log" "$work/build.log" 2>/dev/null; exit 1; }
  mkdir -p "$out/include" "$out/lib"
  emcc -Os -c "$work/src/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE \
    -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_DECLTYPE \
    -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_TCL_VARIABLE -DSQLITE_OMIT_TRACE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_JSON \
    -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_UNTESTABLE -DSQLITE_LIKE_DOESNT_MATCH_BLOBS $omit
  emar rcs "$out/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/src/sqlite3.h" "$work/src/sqlite3ext.h" "$out/include/"
  touch "$out/.built"
  rm -rf "$work"
}

build_box2d
build_sqlite
build_sdl
rm -rf "$cache/work"
echo "$cache"
