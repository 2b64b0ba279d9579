# The browser build's libraries: Emscripten's own OpenAL, WebGL 2 and file systems, and the rest built for
# wasm from Debian's source packages by scripts/web into one prefix. Each gets the name the desktop build's
# package gives it, so the targets that use them read the same in both builds.
set(VELMORA_WEB_PREFIX "$ENV{VELMORA_WEB_PREFIX}" CACHE PATH "Where scripts/web installed the wasm libraries")
if(NOT EXISTS "${VELMORA_WEB_PREFIX}/include/SDL2/SDL.h")
  message(FATAL_ERROR "No wasm libraries in '${VELMORA_WEB_PREFIX}': build with scripts/web")
endif()
set(web_include "${VELMORA_WEB_PREFIX}/include")
set(web_lib "${VELMORA_WEB_PREFIX}/lib")

function(velmora_web_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDE;LIBS;OPTIONS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDE}"
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${arg_INCLUDE}")
  endif()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
                                           INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED)
velmora_web_library(SQLite::SQLite3 INCLUDE ${web_include} LIBS ${web_lib}/libsqlite3.a)
velmora_web_library(glm::glm INCLUDE ${web_include})
velmora_web_library(PkgConfig::BULLET INCLUDE ${web_include}/bullet
                    LIBS ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
velmora_web_library(PkgConfig::SDL2 INCLUDE ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
velmora_web_library(PkgConfig::OPENAL OPTIONS -lopenal)
velmora_web_library(PkgConfig::FREETYPE INCLUDE ${web_include}/freetype2 LIBS ${web_lib}/libfreetype.a)
velmora_web_library(PkgConfig::FONTCONFIG)
velmora_web_library(OpenGL::OpenGL OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

set(STB_INCLUDE_DIR ${web_include}/stb)
add_library(velmora_imgui INTERFACE)
target_include_directories(velmora_imgui SYSTEM INTERFACE ${web_include}/imgui)
target_compile_definitions(velmora_imgui INTERFACE IMGUI_IMPL_OPENGL_ES3 IMGUI_ENABLE_FREETYPE)
target_link_libraries(velmora_imgui INTERFACE ${web_lib}/libimgui.a ${web_lib}/libstb.a PkgConfig::SDL2
                                              PkgConfig::FREETYPE OpenGL::OpenGL)

if(VELMORA_BUILD_TESTS)
  velmora_web_library(GTest::gtest INCLUDE ${web_include} LIBS ${web_lib}/libgtest.a)
  velmora_web_library(GTest::gtest_main LIBS ${web_lib}/libgtest_main.a)
  velmora_web_library(GTest::gmock INCLUDE ${web_include} LIBS ${web_lib}/libgmock.a)
endif()

# The heap grows as a long test or a big pile needs it.
add_link_options(-sALLOW_MEMORY_GROWTH=1)
