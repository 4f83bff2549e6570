# Installation under a prefix P: the program and the leaderboard server in P/bin, its assets in
# P/share/slowmo-arena/assets (where the program looks first, beside its own
# folder), a desktop entry and icons in the places desktops search.

install(TARGETS slowmo-arena RUNTIME DESTINATION bin)
# The leaderboard server replays with the game that lies beside it.
install(TARGETS slowmo-arena-server RUNTIME DESTINATION bin)
install(DIRECTORY assets/ DESTINATION share/slowmo-arena/assets PATTERN desktop EXCLUDE)
install(FILES assets/desktop/slowmo-arena.desktop DESTINATION share/applications)

# The icons are the player's default look, made at build time from its
# pixel-art picture: no image file is kept in the tree.
add_executable(slowmo-picture-icon asset-tools/picture-icon.cpp)
target_link_libraries(slowmo-picture-icon PRIVATE slowmo_desktop)
set(slowmo_icon_picture ${CMAKE_SOURCE_DIR}/assets/pictures/player_skin0.txt)
set(slowmo_icons)
foreach(size 32 48 64 128 256)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/slowmo-arena.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND slowmo-picture-icon ${slowmo_icon_picture} ${size} ${icon}
    DEPENDS slowmo-picture-icon ${slowmo_icon_picture}
    COMMENT "Icon ${size}x${size}")
  list(APPEND slowmo_icons ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(slowmo-icons ALL DEPENDS ${slowmo_icons})

# The installation test installs this build; the balance test runs the
# program and drives the balance runner directly.
if(TARGET test_install)
  add_dependencies(test_install slowmo-arena slowmo-arena-server slowmo-icons)
  target_compile_definitions(test_install PRIVATE
    SLOWMO_BUILD_DIR="${CMAKE_BINARY_DIR}" SLOWMO_CMAKE="${CMAKE_COMMAND}")
endif()
if(TARGET test_balance)
  add_dependencies(test_balance slowmo-arena)
endif()
