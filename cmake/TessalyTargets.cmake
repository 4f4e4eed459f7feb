# Helpers that keep each subsystem's list file to a few lines.
#
# A subsystem is an OBJECT library; tessaly_core is a static library made of
# all of their objects. Whatever links tessaly_core takes the whole archive, so
# that classes registered only by static initialisers (run-time classes created
# by name while reading files, embedded resources) are never dropped.

set_property(GLOBAL PROPERTY TESSALY_SUBSYSTEMS "")

function(tessaly_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE tessaly_warnings)
  set_property(GLOBAL APPEND PROPERTY TESSALY_SUBSYSTEMS ${name})
endfunction()

function(tessaly_add_core)
  get_property(subsystems GLOBAL PROPERTY TESSALY_SUBSYSTEMS)
  set(objects "")
  foreach(s IN LISTS subsystems)
    list(APPEND objects $<TARGET_OBJECTS:${s}>)
  endforeach()
  add_library(tessaly_core_objects STATIC ${objects})
  target_link_libraries(tessaly_core_objects PUBLIC ${subsystems})
  add_library(tessaly_core INTERFACE)
  target_link_libraries(tessaly_core INTERFACE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,tessaly_core_objects>")
endfunction()

# One GoogleTest executable; LIBS names what it links (a subsystem's object
# library for the lower layers, tessaly_core above them).
function(tessaly_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tessaly_warnings
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSALY_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
