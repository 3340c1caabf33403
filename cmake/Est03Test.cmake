# The zone the tests run in: -DEST03_TEST_TZ=UTC runs the suite at Greenwich.
set(EST03_TEST_TZ "America/Sao_Paulo" CACHE STRING "Time zone (TZ) the tests run in")

# est03_add_test(<name> SOURCES a.cpp [b.cpp ...] LIBS lib [lib ...] [RESOURCES r.qrc] [TIMEOUT s]
#                [ZONES zone ...])
# One Qt Test executable, run headless under ctest. With ZONES it runs once in each of
# those time zones instead (as <name>_<zone>).
# Under EST03_SANITIZE a finding fails the test; leaks of the system libraries that we
# cannot free are listed in lsan.supp, ours are reported.
set(EST03_TEST_ENV "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
if(EST03_SANITIZE)
  list(APPEND EST03_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1"
    # intercept_tls_get_addr=0: the leak checker of Debian 12's runtime can crash on its own
    # ("Tracer caught signal 11") reading a thread's dynamic TLS at exit, depending on the
    # binary's layout and the zone; a leak is still reported.
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

function(est03_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;RESOURCES;ZONES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_RESOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_ZONES)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${EST03_TEST_ENV};TZ=${EST03_TEST_TZ}")
  endif()
  foreach(zone ${ARG_ZONES})
    string(MAKE_C_IDENTIFIER ${zone} suffix)
    add_test(NAME ${name}_${suffix} COMMAND ${name})
    set_tests_properties(${name}_${suffix} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${EST03_TEST_ENV};TZ=${zone}")
  endforeach()
endfunction()
