# cmake -DCTEST=<ctest> -DBUILD=<build dir> -P readable_names.cmake: fails when
# `ctest -N` lists a test whose parameter shows as raw bytes ("8-byte object
# <00-00 ...>"), the listing GoogleTest gives a parameter with no PrintTo.
execute_process(COMMAND "${CTEST}" -N WORKING_DIRECTORY "${BUILD}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*-byte object <[^\n]*" raw "${listing}")
list(LENGTH raw count)
if(count GREATER 0)
  list(JOIN raw "\n" lines)
  message(FATAL_ERROR "${count} tests list their parameter as raw bytes "
    "(give the parameter a PrintTo):\n${lines}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+:" all "${listing}")
list(LENGTH all listed)
if(listed LESS 2)
  message(FATAL_ERROR "ctest -N lists no tests in ${BUILD}")
endif()
message(STATUS "${listed} tests, each listed by name")
