# tessarin_add_test(<name> SOURCES ... [LIBS ...] [TSAN])
# One GoogleTest binary; each of its tests becomes a CTest test. Tests marked TSAN also
# run in the ThreadSanitizer build, which builds nothing else.
set(TESSARIN_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures)
set(TESSARIN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)

function(tessarin_add_test name)
  cmake_parse_arguments(T "TSAN" "" "SOURCES;LIBS" ${ARGN})
  if(TESSARIN_TSAN AND NOT T_TSAN)
    return()
  endif()
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/sanitizer_options.cpp)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/sanitizer_options.cpp PROPERTIES
    COMPILE_DEFINITIONS TESSARIN_SUPPRESSIONS_FILE="${TESSARIN_SUPPRESSIONS}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE TESSARIN_FIXTURES_DIR="${TESSARIN_FIXTURES_DIR}"
                                             TESSARIN_PROGRAM_DIR="${TESSARIN_PROGRAM_DIR}"
                                             TESSARIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${TESSARIN_SUPPRESSIONS}:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1"
      TIMEOUT 300)
endfunction()
