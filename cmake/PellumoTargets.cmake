# Shared settings for every Pellumo target.

set(PELLUMO_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)

function(pellumo_target_defaults target)
  target_compile_options(${target} PRIVATE ${PELLUMO_WARNINGS})
  if(PELLUMO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PELLUMO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # Boost 1.74's asio/awaitable.hpp uses std::exchange without including <utility> (g++ 12, C++20).
  target_compile_options(${target} PRIVATE -include utility)
endfunction()

# pellumo_library(<target> DIR <folder> [EXCLUDE <regex>] [PUBLIC <libs...>] [PRIVATE <libs...>])
# Builds every .cpp below <folder> into one static library. The repository root is the include
# root, so headers are included as "engine/scene/Node.h".
function(pellumo_library target)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "PUBLIC;PRIVATE" ${ARGN})
  # An absolute, normalised folder, so that "DIR ." globs "/x/server/main.cpp" rather than
  # "/x/server/./main.cpp", which an EXCLUDE pattern like "/server/main\\.cpp$" would miss.
  get_filename_component(dir "${ARG_DIR}" ABSOLUTE)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${stub}" "// ${target} has no sources yet.\n")
    set(sources "${stub}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  pellumo_target_defaults(${target})
endfunction()

# pellumo_test(<target> DIR <folder> LIBS <libs...>): one GoogleTest program per folder.
function(pellumo_test target)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE
    PELLUMO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/data"
    PELLUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PELLUMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  pellumo_target_defaults(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;SDL_RENDER_DRIVER=software")
endfunction()
