# Source collection, the layer libraries and test registration shared by every folder.

# Library sources of the given folders: every .cpp except tests (*_test.cpp), program entry
# points (*_main.cpp) and test data. Folders named in EXCLUDE (sub-folders that are a layer of
# their own) are left out.
function(zph_collect_sources out)
  cmake_parse_arguments(arg "" "" "DIRS;EXCLUDE" ${ARGN})
  if(NOT arg_DIRS)
    set(arg_DIRS ${arg_UNPARSED_ARGUMENTS})
  endif()
  set(result)
  foreach(dir ${arg_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${found})
      if(f MATCHES "_test\\.cpp$" OR f MATCHES "_main\\.cpp$" OR f MATCHES "/testdata/")
        continue()
      endif()
      set(skip FALSE)
      foreach(ex ${arg_EXCLUDE})
        if(f MATCHES "^${CMAKE_SOURCE_DIR}/${ex}/")
          set(skip TRUE)
        endif()
      endforeach()
      if(NOT skip)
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

# One layer library from its folders: a .cpp dropped into a folder joins the layer at the next
# build. A layer whose folders hold no sources yet is an empty library, so that the layers above
# link it the same way. The layer links only the layers named in BELOW.
function(zph_layer name)
  cmake_parse_arguments(arg "" "" "DIRS;EXCLUDE;BELOW" ${ARGN})
  zph_collect_sources(sources DIRS ${arg_DIRS} EXCLUDE ${arg_EXCLUDE})
  if(NOT sources)
    set(empty ${CMAKE_BINARY_DIR}/layers/${name}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// The ${name} layer has no sources yet.\n")
    endif()
    set(sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_BELOW})
  zph_game_compile_flags(${name})
  set_property(GLOBAL APPEND PROPERTY ZPH_LAYERS ${name})
  # The layer table that tools/check.sh reads: one line a layer, lowest first, "name folder...".
  string(REPLACE ";" " " folders "${arg_DIRS}")
  set_property(GLOBAL APPEND_STRING PROPERTY ZPH_LAYER_TABLE "${name} ${folders}\n")
  # The link check: the whole layer linked with only the layers below it, every symbol
  # resolved, so that a call that climbs the layers fails the build.
  if(NOT ZPH_LINK_CHECKS)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/layers/link_check.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// The layer link checks hold nothing of their own.\n")
  endif()
  add_library(${name}_link_check SHARED ${stub})
  target_link_libraries(${name}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined)
  set_target_properties(${name}_link_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
endfunction()

# One test program per folder, from its *_test.cpp files (those of the folders named in EXCLUDE
# left out), linked with the given libraries and run headless by CTest. The program is the
# folder's name with _tests, or NAME.
function(zph_add_tests dir)
  cmake_parse_arguments(arg "" "NAME" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  set(tests)
  foreach(f ${found})
    set(skip FALSE)
    foreach(ex ${arg_EXCLUDE})
      if(f MATCHES "^${CMAKE_SOURCE_DIR}/${ex}/")
        set(skip TRUE)
      endif()
    endforeach()
    if(f MATCHES "_alone_test\\.cpp$")
      set(skip TRUE)
    endif()
    if(NOT skip)
      list(APPEND tests ${f})
    endif()
  endforeach()
  if(NOT tests)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  set(name ${name}_tests)
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  if(NOT arg_LIBS)
    set(arg_LIBS zph_app zph_content)
  endif()
  add_executable(${name} ${tests} ${CMAKE_BINARY_DIR}/zph_test_dirs.cpp)
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  zph_game_compile_flags(${name})
  # The test programs' own code may be compiled with less optimisation than the game's libraries
  # (ZPH_TEST_CODE_FLAGS, e.g. -O0): it is most of the build's time and little of the tests' run.
  if(ZPH_TEST_CODE_FLAGS)
    separate_arguments(test_code_flags UNIX_COMMAND "${ZPH_TEST_CODE_FLAGS}")
    target_compile_options(${name} PRIVATE ${test_code_flags})
  endif()
  zph_speed_up(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;ZPH_HEADLESS=1;ZPH_NET_LOOPBACK_ONLY=1" TIMEOUT 120)
endfunction()

# Writes the layer table (build/layers.txt) once every layer has been declared.
function(zph_write_layer_table)
  get_property(table GLOBAL PROPERTY ZPH_LAYER_TABLE)
  set(path ${CMAKE_BINARY_DIR}/layers.txt)
  set(old "")
  if(EXISTS ${path})
    file(READ ${path} old)
  endif()
  if(NOT old STREQUAL table)
    file(WRITE ${path} "${table}")
  endif()
endfunction()

# The folders the test programs read (shell/testkit_dirs.h), in one generated file, so that no
# test source carries an absolute path on its command line.
function(zph_write_test_dirs)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zph_test_dirs.cpp CONTENT
"// The folders of this build, generated by CMake.
extern const char zph_test_source_dir[] = \"${CMAKE_SOURCE_DIR}\";
extern const char zph_test_binary_dir[] = \"${CMAKE_BINARY_DIR}\";
extern const char zph_test_plugin_dir[] = \"${CMAKE_BINARY_DIR}/testplugins\";
")
endfunction()
