add_executable(codepage_bench ${CMAKE_CURRENT_LIST_DIR}/codepage_bench.cpp)
target_link_libraries(codepage_bench PRIVATE tessarin_core)
set_target_properties(codepage_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
