# Build time: precompiled headers for the test programs and the platform layer.

option(ZPH_PCH "Precompile the headers the test programs and the platform layer include most" ON)

# The headers most test sources include, parsed once a build instead of once a file: the test framework
# alone is more than half of a test file's compile.
set(ZPH_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
                         <sstream> <string> <vector>)

# The compiler cache keeps objects compiled with a precompiled header only when told that the header's
# macros and time stamps do not matter.
if(ZPH_PCH AND CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
endif()

# A test program compiled faster: every test program takes its precompiled header from one empty
# program built with the same options as the first of them (they all share their options), so the
# header is compiled once a build.
function(zph_speed_up target)
  if(NOT ZPH_PCH)
    return()
  endif()
  if(NOT TARGET zph_test_pch)
    set(stub ${CMAKE_BINARY_DIR}/zph_test_pch.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT
         "// The test programs' precompiled header: a program of its own, compiled as they are.\nint main() { return 0; }\n")
    add_executable(zph_test_pch ${stub})
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options)
      target_compile_options(zph_test_pch PRIVATE ${options})
    endif()
    target_link_libraries(zph_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(zph_test_pch PRIVATE ${ZPH_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM zph_test_pch)
endfunction()

# The platform layer: SDL's header is most of each of its files' compile.
function(zph_speed_up_platform target)
  if(ZPH_PCH)
    target_precompile_headers(${target} PRIVATE <SDL.h> <cstdio> <cstring> <string> <vector>)
  endif()
endfunction()
