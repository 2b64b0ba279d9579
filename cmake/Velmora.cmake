# Compile settings for our own code, never for the libraries we use. Warnings are errors in the presets (and so
# in CI) only: another compiler's new warning must not stop someone building a release by hand.
option(VELMORA_WERROR "Treat warnings in our own code as errors" OFF)
add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
if(VELMORA_WERROR)
  target_compile_options(velmora_options INTERFACE -Werror)
endif()
# Every browser the game supports runs wasm SIMD, so our vector code (written for SSE2, which Emscripten maps onto
# it) and the compiler's own vectorising serve the browser build as they serve the desktop one.
if(EMSCRIPTEN)
  target_compile_options(velmora_options INTERFACE -msimd128 -msse2)
  target_link_options(velmora_options INTERFACE -msimd128)
endif()
if(VELMORA_SANITIZE)
  target_compile_options(velmora_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                   -fno-omit-frame-pointer)
  target_link_options(velmora_options INTERFACE -fsanitize=address,undefined)
endif()

# One static library per folder of game code; a folder that holds only headers yet becomes an interface library.
function(velmora_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC velmora_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE velmora_options ${ARGN})
  endif()
endfunction()

# One test program per folder under tests/, registered with CTest case by case.
function(velmora_test name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE velmora_test_support ${ARGN})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()

# Links folder libraries to each other; cycles between game folders are allowed, as the linker resolves them.
function(velmora_link name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()
