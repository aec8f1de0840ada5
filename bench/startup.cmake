find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(startup_bare ${CMAKE_CURRENT_LIST_DIR}/startup_bare.cpp)
target_link_libraries(startup_bare PRIVATE Qt6::Widgets)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
pkg_check_modules(STARTUP_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(startup_bench PRIVATE PkgConfig::STARTUP_XCB)
target_compile_definitions(startup_bench PRIVATE TESSARIN_PROGRAM_DIR="${TESSARIN_PROGRAM_DIR}"
                                                 STARTUP_BARE="$<TARGET_FILE:startup_bare>")
add_dependencies(startup_bench tessarin quenvox tessarin_web appdata sounds startup_bare)
set_target_properties(startup_bench startup_bare PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      ${CMAKE_BINARY_DIR}/bench)
