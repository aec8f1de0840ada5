find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(list_rows_bench ${CMAKE_CURRENT_LIST_DIR}/list_rows_bench.cpp)
target_link_libraries(list_rows_bench PRIVATE tessarin_mainwindow Qt6::Widgets)
set_target_properties(list_rows_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
