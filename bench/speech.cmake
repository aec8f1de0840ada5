add_executable(speech_bench ${CMAKE_CURRENT_LIST_DIR}/speech_bench.cpp)
target_link_libraries(speech_bench PRIVATE tessarin_platform_audio tessarin_platform_codepage
                      PkgConfig::ESPEAK_NG Threads::Threads
                      ${CMAKE_DL_LIBS})
target_include_directories(speech_bench PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(speech_bench PRIVATE TESSARIN_PROGRAM_DIR="${TESSARIN_PROGRAM_DIR}")
add_dependencies(speech_bench quenvox)
set_target_properties(speech_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
