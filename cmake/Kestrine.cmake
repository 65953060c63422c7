# Shared build settings for every target of the project.
add_library(ke_warnings INTERFACE)
target_compile_options(ke_warnings INTERFACE -Wall -Wextra)
if(KE_WERROR)
  target_compile_options(ke_warnings INTERFACE -Werror)
endif()
# GCC 12 reports -Wrestrict inside libstdc++'s own string code at -O2 (a known false positive);
# keep it visible as a warning but do not fail the build on it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(ke_warnings INTERFACE -Wno-error=restrict)
endif()

if(KE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The walls between the modules. Every module (engine/core, game/hub, platform/sdl, ...) is one
# target whose headers are included by their path from the checkout ("engine/core/node.h"), but
# never through the checkout itself: each target gets a folder of the build tree holding a link to
# its own folder alone, and that folder is its public include path. A file then sees its own
# module and the modules its target links, and an include of anything else (engine -> game,
# game -> platform, core -> ui) does not compile.
set(KE_VIEWS ${CMAKE_BINARY_DIR}/include)

# ke_view(TARGET DIR): DIR (a folder of the checkout, "engine/core") becomes TARGET's public
# include folder, reached as "DIR/...".
function(ke_view target dir)
  set(view ${KE_VIEWS}/${target})
  get_filename_component(parent ${view}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${view}/${dir} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${view})
  else()
    target_include_directories(${target} PUBLIC ${view})
  endif()
endfunction()

# ke_view_files(TARGET DIR FILES...): only FILES of DIR become TARGET's public headers, reached as
# "DIR/FILE": the part of a module another may know of.
function(ke_view_files target dir)
  set(view ${KE_VIEWS}/${target})
  file(MAKE_DIRECTORY ${view}/${dir})
  foreach(f ${ARGN})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir}/${f} ${view}/${dir}/${f} SYMBOLIC)
  endforeach()
  target_include_directories(${target} INTERFACE ${view})
endfunction()

# ke_module(NAME DIR DEPS...): a static library made of every .cpp in DIR (a folder of the
# checkout), its headers public through ke_view, linking DEPS (the modules it includes).
function(ke_module name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE ke_warnings)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  ke_view(${name} ${dir})
endfunction()

if(EMSCRIPTEN)
  # Real numbers through std::from_chars and std::to_chars, which the browser's C++ library lacks.
  add_compile_options(-include ${CMAKE_SOURCE_DIR}/platform/web/float_chars.h)
  return()  # the browser build has no tests of its own
endif()
# ke_test_dir(DIR LIBS...): one GoogleTest executable for every folder of tests that holds .cpp files.
find_package(GTest REQUIRED)
include(GoogleTest)
# The tests' own shared headers, included as "tests/game/game_test_support.h".
add_library(ke_tests INTERFACE)
ke_view(ke_tests tests)
function(ke_test_dir dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} ke_tests ke_test_support GTest::gtest GTest::gtest_main GTest::gmock ke_warnings)
  target_compile_definitions(${name} PRIVATE KE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
