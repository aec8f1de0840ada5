if(TARGET tessarin_test_fixture_server)
  add_executable(transfer_queue_bench ${CMAKE_CURRENT_LIST_DIR}/transfer_queue_bench.cpp)
  target_link_libraries(transfer_queue_bench PRIVATE tessarin_userlists tessarin_platform_ui
                                                     tessarin_test_fixture_server)
  set_target_properties(transfer_queue_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
