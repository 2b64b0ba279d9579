# What `cmake --install` puts where a Linux desktop looks for it: the program (installed with its target), its
# menu entry and its icon, drawn at build time by our own small program.
include(GNUInstallDirs)

add_executable(velmora_draw_icon ${PROJECT_SOURCE_DIR}/data/DrawIcon.cpp)
target_link_libraries(velmora_draw_icon PRIVATE velmora_options)
target_include_directories(velmora_draw_icon SYSTEM PRIVATE ${STB_INCLUDE_DIR})
if(EMSCRIPTEN)
  # Run under node at build time, writing into the build folder.
  target_link_options(velmora_draw_icon PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node)
endif()

set(velmora_icon_sizes 48 64 128 256 512)
set(velmora_icons)
foreach(size ${velmora_icon_sizes})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/velmora.png)
  add_custom_command(OUTPUT ${icon} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                     COMMAND velmora_draw_icon ${icon} ${size} DEPENDS velmora_draw_icon
                     COMMENT "Drawing the ${size} px icon")
  list(APPEND velmora_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(velmora_icons ALL DEPENDS ${velmora_icons})

install(FILES ${PROJECT_SOURCE_DIR}/data/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Installs the build into a scratch prefix and checks that every file lands where it belongs.
if(VELMORA_BUILD_TESTS AND NOT EMSCRIPTEN)
  add_test(NAME install.tree
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                   "-DICON_SIZES=${velmora_icon_sizes}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()
