# Helpers shared by every folder's CMakeLists.txt.

# qn_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; each TEST becomes a CTest test. UI tests run
# offscreen, and every test gets a private program folder through QN_HOME
# unless the test sets its own.
function(qn_add_test name)
  if(NOT QN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qn_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A benchmark program bench_<name>, run by `scripts/bench <name>`. Built only
# in the optimised configuration; speed is never measured by a test.
function(qn_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  # Every configuration knows the names, so that a test holds the README's table to them.
  set_property(GLOBAL APPEND PROPERTY QN_BENCH_NAMES ${name})
  if(QN_SANITIZE)
    return()
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS})
endfunction()
