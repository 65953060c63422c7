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

# ke_module(NAME DIR DEPS...): a static library made of every .cpp below DIR (not recursing into
# sub-folders that have their own CMakeLists.txt). Headers are included as "engine/core/node.h".
function(ke_module name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE ke_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

if(EMSCRIPTEN)
  # Real numbers through std::from_chars and std::to_chars, which the browser's C++ library lacks.
  add_compile_options(-include ${CMAKE_SOURCE_DIR}/platform/web/float_chars.h)
  return()  # the browser build has no tests of its own
endif()
# ke_test_dir(DIR LIBS...): one GoogleTest executable for every folder of tests that holds .cpp files.
find_package(GTest REQUIRED)
include(GoogleTest)
function(ke_test_dir dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock ke_warnings)
  target_compile_definitions(${name} PRIVATE KE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
