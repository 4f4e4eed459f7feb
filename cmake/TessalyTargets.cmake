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
  # Objects of a linked object library reach only its direct consumer, so the
  # subsystems it builds on are remembered and linked by tessaly_link_subsystems.
  set(deps "")
  foreach(lib IN LISTS ARG_LIBS)
    if(lib MATCHES "^tessaly_")
      list(APPEND deps ${lib})
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY TESSALY_DEPENDS "${deps}")
  set_property(GLOBAL APPEND PROPERTY TESSALY_SUBSYSTEMS ${name})
endfunction()

# Links into `target` the objects of every subsystem in LIBS and of all the
# subsystems they build on, each once; other items of LIBS are linked as given.
function(tessaly_link_subsystems target)
  set(closure "")
  set(others "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST closure OR item IN_LIST others)
      continue()
    endif()
    if(TARGET ${item})
      get_target_property(deps ${item} TESSALY_DEPENDS)
    else()
      set(deps "deps-NOTFOUND")
    endif()
    if(deps STREQUAL "deps-NOTFOUND")
      list(APPEND others ${item})
    else()
      list(APPEND closure ${item})
      list(APPEND queue ${deps})
    endif()
  endwhile()
  target_link_libraries(${target} PRIVATE ${closure} ${others})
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
  tessaly_link_subsystems(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE tessaly_warnings
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSALY_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  # Test code is built without optimisation or debug information (but in a
  # Debug build): it is two thirds of what the build compiles and none of its
  # hot paths, and this halves its compile time. The code under test keeps the
  # build type's flags.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0 -g0>)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
