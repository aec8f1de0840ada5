# The download benchmark: a sendfile server and the HttpClient download each run in a
# process of their own beside the curl command.
add_executable(http_file_server ${CMAKE_CURRENT_LIST_DIR}/http_file_server.cpp)
target_link_libraries(http_file_server PRIVATE Threads::Threads)
add_executable(http_download_client ${CMAKE_CURRENT_LIST_DIR}/http_download_client.cpp)
target_link_libraries(http_download_client PRIVATE tessarin_core)
# Only the shared libraries that the download uses are loaded, as in the curl command.
target_link_options(http_download_client PRIVATE -Wl,--as-needed)
add_executable(http_download_bench ${CMAKE_CURRENT_LIST_DIR}/http_download_bench.cpp)
add_dependencies(http_download_bench http_file_server http_download_client)
set_target_properties(http_file_server http_download_client http_download_bench PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
