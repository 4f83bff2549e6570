# The browser target, built with Debian's emscripten (emcmake, or the preset
# `web`): the C libraries come from the cache that scripts/web-deps.sh fills
# from Debian's source packages; the page around the program is in
# src/targets/web/page and lands with the program in <build>/site.

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "SLOWMO_TARGET=web needs Emscripten's toolchain (cmake --preset web, or emcmake cmake)")
endif()

if(DEFINED ENV{SLOWMO_WEB_CACHE})
  set(slowmo_web_cache_default $ENV{SLOWMO_WEB_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(slowmo_web_cache_default $ENV{XDG_CACHE_HOME}/slowmo-web)
else()
  set(slowmo_web_cache_default $ENV{HOME}/.cache/slowmo-web)
endif()
set(SLOWMO_WEB_DEPS ${slowmo_web_cache_default} CACHE PATH "The libraries scripts/web-deps.sh built")
set(SLOWMO_PICTURE_ICON "" CACHE FILEPATH "A host build of asset-tools/picture-icon.cpp, for the page's icons")

foreach(dep sdl2-2.26.5-lean3 box2d-2.4.1 sqlite-3.40.1-small2)
  if(NOT EXISTS ${SLOWMO_WEB_DEPS}/${dep}/.built)
    message(FATAL_ERROR "${SLOWMO_WEB_DEPS}/${dep} is missing: run scripts/web-deps.sh first")
  endif()
endforeach()

function(slowmo_web_import name lib include)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${SLOWMO_WEB_DEPS}/${lib}
    INTERFACE_INCLUDE_DIRECTORIES ${SLOWMO_WEB_DEPS}/${include})
endfunction()
slowmo_web_import(box2d::box2d box2d-2.4.1/lib/libbox2d.a box2d-2.4.1/include)
slowmo_web_import(SQLite::SQLite3 sqlite-3.40.1-small2/lib/libsqlite3.a sqlite-3.40.1-small2/include)
slowmo_web_import(slowmo_web_sdl2 sdl2-2.26.5-lean3/lib/libSDL2.a sdl2-2.26.5-lean3/include/SDL2)

# nlohmann-json is headers only: Debian's own, copied so that the rest of
# the host's /usr/include stays out of the build.
file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/web-include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/web-include)
# No threads in the browser build: the advert network runs on the frames.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The loaders' error paths throw: exceptions on (Emscripten's default ignores
# them). WebAssembly's own exceptions: thrown through JavaScript instead, every
# call that may throw goes out through a JavaScript wrapper, and the
# simulation ran 15-20% slower (browsers since 2021-22 have them).
# Where the headless simulation's time goes in the browser (Chromium's
# profiler over a build linked with --profiling-funcs, beside perf of the
# native run): compiled in full, it runs about 1.5x the native time, Box2D
# about as fast as Debian's build of it; the rest is the game's own code at
# about twice its native time (a twentieth of the browser's time is the
# headless run's clock read each frame, a call out to JavaScript). A browser
# compiling as it runs spends a short round (a few hundred ms) almost wholly
# in V8's quick first tier, 3-4x slower, while the optimising compiler shares
# the one core: that is warm-up, which a round at 60 frames a second leaves
# behind in its first seconds. Link-time optimisation: no slower, and 29 KB
# smaller (6 KB with brotli), for a link 20 s longer. -O3: no faster, with or
# without it, for 80-90 KB more (7-8 KB with brotli); emmalloc instead of
# dlmalloc: as fast, 8 KB smaller; -msimd128 was slower (about 540 against 380
# ms for 18000 frames on one core); -Oz gained 2 KB.
set(SLOWMO_WEB_EXCEPTIONS wasm CACHE STRING "How exceptions are thrown in the browser: wasm or js")
set(SLOWMO_WEB_LTO ON CACHE BOOL "Link-time optimisation of the game's code")
if(SLOWMO_WEB_EXCEPTIONS STREQUAL "wasm")
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()
if(SLOWMO_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
set(SLOWMO_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(SLOWMO_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# The web target's library (slowmo_web) is made as every target's is, from
# the list in CMakeLists.txt: the SDL adapters it shares with the desktop
# and its own in src/targets/web. All text is the pixel font's: no TrueType
# font engine (web/NoVectorText.cpp stands in for desktop/SdlRendererText.cpp).

macro(slowmo_web_page)
  # What a frame of play does not run, or runs rarely (the program's start,
  # the screens around the game, settings, scene and store loading, the
  # services, the target's adapters), is built for size, to shorten the
  # download; the simulation (engine, game, tools) keeps the preset's -O2.
  # Measured: the headless simulation ran no slower.
  set(slowmo_web_size_libraries slowmo_app slowmo_balance slowmo_screens slowmo_sdk slowmo_world slowmo_web)
  foreach(lib ${slowmo_web_size_libraries})
    target_compile_options(${lib} PRIVATE -Os)
  endforeach()
  # The same for the files of the other libraries that a frame of play does
  # not run: the store's opening and checks, the sounds made at the start,
  # whole-file reads and copies, the components' registration, the menu and
  # the services' screens, reading a recording, the state dump and the frame
  # profile at a run's end. Not the byte and pixel loops of the JSON depth
  # check, the pictures and the font: for size their iterator calls are not
  # inlined, and the start took 60 ms longer on a phone's CPU (4x slower).
  set(slowmo_web_size_sources
    engine/storage/AsideName.cpp engine/storage/KeyValueFile.cpp engine/storage/StoreInspection.cpp
    engine/audio/ClipLibrary.cpp engine/audio/ClipSynth.cpp engine/core/FileCopy.cpp engine/core/FileText.cpp
    game/GameComponents.cpp
    game/menu/MainMenuController.cpp game/services/LeaderboardController.cpp
    tools/Replay.cpp tools/StateDump.cpp tools/FrameProfileFile.cpp tools/RoundReport.cpp tools/ReplayFolder.cpp)
  list(TRANSFORM slowmo_web_size_sources PREPEND ${CMAKE_SOURCE_DIR}/src/)
  set_source_files_properties(${slowmo_web_size_sources} PROPERTIES COMPILE_OPTIONS -Os)
  set(site ${CMAKE_BINARY_DIR}/site)
  set(page ${CMAKE_SOURCE_DIR}/src/targets/web/page)
  set_target_properties(slowmo-arena PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site})
  target_link_options(slowmo-arena PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -lidbfs.js
    # Only a browser runs it: no code for node or a shell.
    -sENVIRONMENT=web
    # SDL's sound calls these JavaScript helpers, which Emscripten 3.1.6 leaves out.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${page}/library-funcs.json
    "-sEXPORTED_FUNCTIONS=['_main','_slowmo_state_dump','_slowmo_frame_stats','_slowmo_frame_stats_reset','_slowmo_screen','_slowmo_commit_store','_slowmo_set_text','_free']"
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
    "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/desktop")
  set_property(TARGET slowmo-arena APPEND PROPERTY LINK_DEPENDS ${page}/pre.js)
  # The assets are packed at link time: a changed scene links again.
  file(GLOB_RECURSE slowmo_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET slowmo-arena APPEND PROPERTY LINK_DEPENDS ${slowmo_web_assets})

  set(page_files index.html audio.js manifest.webmanifest)
  set(page_outputs)
  foreach(f ${page_files})
    add_custom_command(OUTPUT ${site}/${f} COMMAND ${CMAKE_COMMAND} -E copy ${page}/${f} ${site}/${f}
      DEPENDS ${page}/${f})
    list(APPEND page_outputs ${site}/${f})
  endforeach()

  add_custom_command(OUTPUT ${site}/page.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${page}/page.js -P ${CMAKE_SOURCE_DIR}/cmake/WebPageSizes.cmake
    DEPENDS slowmo-arena ${page}/page.js ${CMAKE_SOURCE_DIR}/cmake/WebPageSizes.cmake)
  list(APPEND page_outputs ${site}/page.js)

  # Icons from the player's pixel-art picture, as the desktop's are.
  set(icon_picture ${CMAKE_SOURCE_DIR}/assets/pictures/player_skin0.txt)
  if(SLOWMO_PICTURE_ICON)
    foreach(size 192 512)
      add_custom_command(OUTPUT ${site}/icons/icon-${size}.png
        COMMAND ${SLOWMO_PICTURE_ICON} ${icon_picture} ${size} ${site}/icons/icon-${size}.png
        DEPENDS ${icon_picture} ${SLOWMO_PICTURE_ICON} COMMENT "Page icon ${size}x${size}")
      list(APPEND page_outputs ${site}/icons/icon-${size}.png)
    endforeach()
  else()
    message(WARNING "SLOWMO_PICTURE_ICON is not set: the page has no icons (scripts/web.sh sets it)")
  endif()

  # The service worker caches exactly this build: its cache is named after
  # the files' contents.
  add_custom_command(OUTPUT ${site}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DTEMPLATE=${page}/sw.js -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
    DEPENDS slowmo-arena ${page}/sw.js ${page_outputs} ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
    COMMENT "Service worker")

  # Each file also compressed beside itself, for the server to send
  # (scripts/web-serve.py; the game server serves the same names).
  find_program(SLOWMO_BROTLI brotli)
  find_program(SLOWMO_GZIP gzip)
  if(NOT SLOWMO_BROTLI OR NOT SLOWMO_GZIP)
    message(FATAL_ERROR "The site is compressed with brotli and gzip: install them (scripts/install-deps.sh)")
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site-compressed.stamp
    COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DBROTLI=${SLOWMO_BROTLI} -DGZIP=${SLOWMO_GZIP}
      -P ${CMAKE_SOURCE_DIR}/cmake/WebCompress.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site-compressed.stamp
    DEPENDS slowmo-arena ${page_outputs} ${site}/sw.js ${CMAKE_SOURCE_DIR}/cmake/WebCompress.cmake
    COMMENT "Compressed copies of the site")
  add_custom_target(slowmo-page ALL DEPENDS ${page_outputs} ${site}/sw.js ${CMAKE_BINARY_DIR}/site-compressed.stamp)
endmacro()
