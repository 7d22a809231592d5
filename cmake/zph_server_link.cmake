# The dedicated server's link check: the server half linked whole, every symbol resolved, against a ground that
# exports only what a server may call (the core, the world, the flight model, the combat code and the platform's
# files and timers), so that a server file calling into the graphics, the sound, the cockpit, the client or the
# platform's windows, video and audio fails the build.
#
# The ground is a shared library: the allowed parts linked whole and exported, everything they still need from
# the other layers and the rest of the platform linked in from the static libraries but hidden from its exports
# (--exclude-libs). The server half links against the ground alone with --no-undefined.

# The layers up to the one holding session/, lowest first, from the table that zph_layer() writes.
get_property(zph_layer_table GLOBAL PROPERTY ZPH_LAYER_TABLE)
string(REPLACE "\n" ";" zph_layer_lines "${zph_layer_table}")
set(zph_server_layers)
set(zph_session_layer)
foreach(line ${zph_layer_lines})
  string(REPLACE " " ";" words "${line}")
  list(POP_FRONT words name)
  if(name STREQUAL "zph_platform")
    continue()
  endif()
  list(APPEND zph_server_layers ${name})
  if("session" IN_LIST words)
    set(zph_session_layer ${name})
    break()
  endif()
endforeach()

# The server half: the server's files, the rules, the server counters, the chat censor and the squadron table,
# the wire, the network drivers and the loopback, and the dedicated game mode. The client's files and the game
# modes that run it (session/net/gamemode.cpp) stay out.
set(zph_server_half_files
  "session/server/[^/]*"
  "session/rules\\.cpp" "session/rules/(mission_start|rules_rounds)\\.cpp"
  "session/(session|netmsg|ovl_censor|ovl_squad)\\.cpp"
  "session/net/(netslot|startup|startup_dump|msgtypes|wire|dllist|net|net_dplay|net_peerwire|peerwire|net_loop|gamemode_server)\\.cpp")
list(JOIN zph_server_half_files "|" zph_server_half_regex)
set(zph_server_half "$<FILTER:$<TARGET_OBJECTS:${zph_session_layer}>,INCLUDE,\\.dir/(\\./)?(${zph_server_half_regex})\\.o$>")

# What the ground exports: the core and the world whole; the flight model and the combat code from the layers
# that hold them; the platform's files, timers and clock, and its network transport with the name look-up.
set(zph_ground_objects)
foreach(layer ${zph_server_layers})
  if(NOT layer STREQUAL "zph_core" AND NOT layer STREQUAL "zph_world")
    list(APPEND zph_ground_objects "$<FILTER:$<TARGET_OBJECTS:${layer}>,INCLUDE,\\.dir/(\\./)?(flight/model|combat)/>")
  endif()
endforeach()
list(APPEND zph_ground_objects
  "$<FILTER:$<TARGET_OBJECTS:zph_platform>,INCLUDE,/plat_(file|fileperm|filesave|timer|clock|net|socket|sockerr)\\.cpp\\.o$>")

# What the ground hides: every other layer up to the session's, the whole platform and the shared decoder.
set(zph_ground_hidden)
set(zph_ground_hidden_names)
foreach(layer ${zph_server_layers} zph_platform zph_common)
  if(NOT layer STREQUAL "zph_core" AND NOT layer STREQUAL "zph_world")
    list(APPEND zph_ground_hidden $<TARGET_FILE:${layer}>)
    list(APPEND zph_ground_hidden_names lib${layer}.a)
  endif()
endforeach()
list(JOIN zph_ground_hidden_names ":" zph_ground_excluded)

set(stub ${CMAKE_BINARY_DIR}/layers/link_check.cpp)
add_library(zph_server_ground SHARED ${stub} ${zph_ground_objects})
target_link_libraries(zph_server_ground PRIVATE
  -Wl,--whole-archive $<TARGET_FILE:zph_world> $<TARGET_FILE:zph_core> -Wl,--no-whole-archive
  -Wl,--start-group ${zph_ground_hidden} -Wl,--end-group SDL2::SDL2 ${ZPH_ENET_LIBRARY} PkgConfig::FLUIDSYNTH
  Threads::Threads ${CMAKE_DL_LIBS})
target_link_options(zph_server_ground PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,${zph_ground_excluded})
add_dependencies(zph_server_ground ${zph_server_layers} zph_platform zph_common)
set_target_properties(zph_server_ground PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)

add_library(zph_server_link_check SHARED ${stub} ${zph_server_half})
target_link_libraries(zph_server_link_check PRIVATE zph_server_ground)
# The server's tick must be in it: a filter that matched no file would link an empty library.
target_link_options(zph_server_link_check PRIVATE -Wl,--no-undefined -Wl,--require-defined=_Z11Server_Tickv)
set_target_properties(zph_server_link_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
