add_executable(speech_handover_bench ${CMAKE_CURRENT_LIST_DIR}/speech_handover_bench.cpp)
target_link_libraries(speech_handover_bench PRIVATE tessarin_channel_output tessarin_platform_audio
                      Threads::Threads)
target_include_directories(speech_handover_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(speech_handover_bench PRIVATE TESSARIN_PROGRAM_DIR="${TESSARIN_PROGRAM_DIR}")
add_dependencies(speech_handover_bench quenvox)
set_target_properties(speech_handover_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
