# Every library comes from Debian packages that scripts/setup installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
find_path(IMGUI_INCLUDE_DIR NAMES imgui.h PATH_SUFFIXES imgui REQUIRED)
add_library(velmora_imgui INTERFACE)
target_include_directories(velmora_imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIR})
target_link_libraries(velmora_imgui INTERFACE ${IMGUI_LIBRARY} PkgConfig::SDL2 PkgConfig::FREETYPE OpenGL::OpenGL
                                              ${CMAKE_DL_LIBS})

find_path(STB_INCLUDE_DIR NAMES stb_image_write.h PATH_SUFFIXES stb REQUIRED)
# Debian's imgui leaves the stb rasterizer and rectangle packer it uses to libstb, which also writes PNGs.
find_library(STB_LIBRARY NAMES stb REQUIRED)
target_link_libraries(velmora_imgui INTERFACE ${STB_LIBRARY})

if(VELMORA_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The sound tests measure loudness as broadcasters do (ITU-R BS.1770).
  pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
endif()
if(VELMORA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
