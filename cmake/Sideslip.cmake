# Shared build settings for every target of the project.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

add_library(sideslip_warnings INTERFACE)
target_compile_options(sideslip_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(SIDESLIP_WERROR)
  target_compile_options(sideslip_warnings INTERFACE -Werror)
endif()
if(SIDESLIP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds each listed folder that exists and has a CMakeLists.txt, so modules can land one at a time.
# SIDESLIP_SKIP (a list of folders relative to the repository root) leaves folders out of a build,
# so one module can be built while another is mid-change.
set(SIDESLIP_SKIP "" CACHE STRING "Folders to leave out of the build (relative to the repository root)")
function(sideslip_subdirs)
  file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dir ${ARGN})
    if(here)
      set(rel "${here}/${dir}")
    else()
      set(rel "${dir}")
    endif()
    if(rel IN_LIST SIDESLIP_SKIP)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# sideslip_library(name SOURCES ... DEPS ...): a static library rooted at the repository root for includes.
function(sideslip_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE sideslip_warnings ${L_PRIVATE_DEPS})
endfunction()

# sideslip_test(name SOURCES ... DEPS ...): a GoogleTest program registered with CTest.
function(sideslip_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} sideslip_test_support GTest::gtest GTest::gmock sideslip_warnings)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SIDESLIP_CONTENT_DIR=${PROJECT_SOURCE_DIR}/content")
  # The build tree reaches tests through compile definitions (a second variable here would be split off).
endfunction()

# sideslip_bench(name SOURCES ... DEPS ...): a Google Benchmark program (never part of the test command).
function(sideslip_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark sideslip_warnings)
endfunction()
