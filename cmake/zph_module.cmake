# Source collection and test registration shared by every folder of the project.

# Library sources of the given folders: every .cpp except tests (*_test.cpp)
# and program entry points (*_main.cpp).
function(zph_collect_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${found})
      if(NOT f MATCHES "_test\\.cpp$" AND NOT f MATCHES "_main\\.cpp$" AND NOT f MATCHES "/testdata/")
        list(APPEND result ${f})
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Deterministic arithmetic for the game code: no fused multiply-add contraction,
# so every machine of a networked game computes the same numbers.
function(zph_game_compile_flags target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

# One test program per folder, from its *_test.cpp files, run headless by CTest.
function(zph_add_tests dir)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE zph_game zph_content GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name}_tests PRIVATE ZPH_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZPH_BINARY_DIR="${CMAKE_BINARY_DIR}")
  zph_game_compile_flags(${name}_tests)
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ZPH_HEADLESS=1" TIMEOUT 120)
endfunction()
