# The Windows build's part of the top CMakeLists.txt.
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/deps.cmake)
# Unicode at every Windows call: the W functions only, no code page.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

if(QUILLPAD_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests)
endif()
