# Shared settings for every Pellumo target.

# Every test program and bench links most of the libraries; lld links them about three times faster
# than the default ld.bfd (scripts/bootstrap installs it).
find_program(PELLUMO_LLD ld.lld)
if(PELLUMO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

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
  # A target with a precompiled header gets <utility> from it instead: an -include before the
  # precompiled header would keep GCC from using it.
  get_target_property(sources ${target} SOURCES)
  list(LENGTH sources count)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(PELLUMO_PCH AND count GREATER_EQUAL 4 AND "GTest::gtest" IN_LIST links)
    target_precompile_headers(${target} PRIVATE ${PELLUMO_PCH_TEST_HEADERS})
  else()
    target_compile_options(${target} PRIVATE -include utility)
  endif()
  # The test programs' own sources: assertions expand to much code that -O2 spends long on.
  # The libraries they link, which are what the tests check, stay as optimised as the program.
  if("GTest::gtest" IN_LIST links AND PELLUMO_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:${PELLUMO_TEST_OPTIMIZE}>)
  endif()
endfunction()

set(PELLUMO_TEST_OPTIMIZE "-Og" CACHE STRING
    "Optimisation of the test programs' own sources in optimised builds (empty: as the libraries)")

# Headers each test program parses once (its precompiled header) rather than once per source file:
# GoogleTest, nlohmann::json and the standard library's most used parts. Only the test programs
# have one: in the -O2 libraries, g++ 12 then reports false -Warray-bounds in std::string. A
# program of a few files gains nothing and gets none.
option(PELLUMO_PCH "Precompile the common headers of each test program of 4 or more files" ON)
set(PELLUMO_PCH_TEST_HEADERS <utility> <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <algorithm> <chrono> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional>
    <string> <string_view> <thread> <vector>)

# pellumo_library(<target> DIR <folder> [FOLDERS <sub-folders...>] [EXCLUDE <regex>]
#                  [PUBLIC <libs...>] [PRIVATE <libs...>])
# Builds one static library. With FOLDERS, it is the .cpp files directly inside each listed
# sub-folder of <folder> ("." for <folder> itself): membership is explicit, and a sub-folder that
# is not listed belongs to no library until it is (pellumo_check_library_membership says so).
# Without FOLDERS, it is every .cpp below <folder>. EXCLUDE drops matching files either way. The
# repository root is the include root, so headers are included as "engine/scene/Node.h".
function(pellumo_library target)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "FOLDERS;PUBLIC;PRIVATE" ${ARGN})
  # An absolute, normalised folder, so that "DIR ." globs "/x/server/main.cpp" rather than
  # "/x/server/./main.cpp", which an EXCLUDE pattern like "/server/main\\.cpp$" would miss.
  get_filename_component(dir "${ARG_DIR}" ABSOLUTE)
  if(ARG_FOLDERS)
    set(sources "")
    foreach(folder ${ARG_FOLDERS})
      get_filename_component(sub "${dir}/${folder}" ABSOLUTE)
      if(NOT IS_DIRECTORY "${sub}")
        message(FATAL_ERROR "${target}: FOLDERS names ${sub}, which does not exist")
      endif()
      file(GLOB found CONFIGURE_DEPENDS "${sub}/*.cpp")
      list(APPEND sources ${found})
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set_property(GLOBAL APPEND PROPERTY PELLUMO_LIBRARY_SOURCES ${sources})
  foreach(source ${sources})
    set_property(GLOBAL APPEND PROPERTY PELLUMO_LIBRARY_OWNERS "${source}=${target}")
  endforeach()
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

# pellumo_check_library_membership(ROOTS <folders...> [PROGRAMS <files...>])
# Fails the configuration when a .cpp file below ROOTS belongs to two libraries, or to none and
# is not one of the PROGRAMS (a main() built as an executable of its own). So a new sub-folder
# cannot silently join its parent's library, nor be built twice.
function(pellumo_check_library_membership)
  cmake_parse_arguments(ARG "" "" "ROOTS;PROGRAMS" ${ARGN})
  get_property(claimed GLOBAL PROPERTY PELLUMO_LIBRARY_SOURCES)
  get_property(owners GLOBAL PROPERTY PELLUMO_LIBRARY_OWNERS)
  set(problems "")
  set(seen "")
  foreach(pair ${owners})
    string(REGEX REPLACE "=[^=]*$" "" source "${pair}")
    if(source IN_LIST seen)
      list(APPEND problems "${source} is built into two libraries")
    endif()
    list(APPEND seen "${source}")
  endforeach()
  set(programs "")
  foreach(p ${ARG_PROGRAMS})
    get_filename_component(abs "${CMAKE_SOURCE_DIR}/${p}" ABSOLUTE)
    list(APPEND programs "${abs}")
  endforeach()
  foreach(root ${ARG_ROOTS})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${root}/*.cpp")
    foreach(source ${all})
      if(NOT source IN_LIST claimed AND NOT source IN_LIST programs)
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${source}")
        list(APPEND problems "${rel} belongs to no library: list its folder in FOLDERS of a pellumo_library")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Library membership:\n  ${text}")
  endif()
endfunction()

# pellumo_test(<target> DIR <folder> LIBS <libs...> [SUPPORT <files...>]): one GoogleTest program
# per folder. SUPPORT names the shared fixtures' sources in tests/support that the program
# compiles with its own definitions (its test data folder). FIXTURES names the ctest fixture every
# test of the program requires.
function(pellumo_test target)
  cmake_parse_arguments(ARG "" "DIR;FIXTURES" "LIBS;SUPPORT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  foreach(file ${ARG_SUPPORT})
    list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/support/${file}")
  endforeach()
  add_executable(${target} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/HeadlessDefaults.cpp")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_definitions(${target} PRIVATE
    PELLUMO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/data"
    PELLUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PELLUMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  pellumo_target_defaults(${target})
  set(fixtures "")
  if(ARG_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  # The SDL drivers come from tests/support/HeadlessDefaults.cpp: gtest_discover_tests passes
  # PROPERTIES on as separate words, so a list such as ENVIRONMENT would reach the tests cut short.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${fixtures})
endfunction()
