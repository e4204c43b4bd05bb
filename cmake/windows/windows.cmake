# The Windows build's part of the top CMakeLists.txt.
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/deps.cmake)
# Unicode at every Windows call: the W functions only, no code page.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# The core's layers that build for Windows so far, bottom to top, with the
# same include rules as on Linux (cmake/layers.cmake).
include(${CMAKE_SOURCE_DIR}/cmake/layers.cmake)
quillpad_layer(base HEADER_ONLY)
quillpad_layer(text LIBS nlohmann_json::nlohmann_json)
quillpad_layer(os FOLDER platform/os OS_SPECIFIC DEPENDS base LIBS shell32 ole32 advapi32)
quillpad_import_dll(libsodium ${QUILLPAD_LIBSODIUM_DLL})
quillpad_layer(crypto OS_SPECIFIC DEPENDS base LIBS bcrypt libsodium)
quillpad_layer(logging DEPENDS base os LIBS spdlog::spdlog Threads::Threads)
quillpad_layer(platform DEPENDS logging text LIBS nlohmann_json::nlohmann_json)
quillpad_layer(commands DEPENDS platform logging LIBS nlohmann_json::nlohmann_json)
quillpad_layer(notes DEPENDS base text commands crypto LIBS e_sqlite3)
quillpad_layer(config DEPENDS base text logging commands os)
quillpad_layer(vault DEPENDS notes)
quillpad_layer(windows DEPENDS notes platform os logging crypto)
quillpad_layer(remind DEPENDS base windows notes commands platform logging)
quillpad_layer(sync DEPENDS base text logging commands notes config vault os)
quillpad_layer(templates DEPENDS base text logging commands notes config windows platform os)
quillpad_layer(app DEPENDS remind windows vault config sync templates os)
target_compile_definitions(quillpad_app PUBLIC QUILLPAD_VERSION="${PROJECT_VERSION}")

# The single-instance guard's Windows side with the shared request frame.
quillpad_layer(instance_win32 FOLDER instance/win32 DEPENDS base text logging os LIBS user32 shell32)
target_sources(quillpad_instance_win32 PRIVATE ${CMAKE_SOURCE_DIR}/src/instance/request.cpp)
target_compile_definitions(quillpad_config PRIVATE QUILLPAD_VERSION="${PROJECT_VERSION}")
quillpad_unbuilt_layer(gtk FOLDER platform/gtk)

# The Win32 + WebView2 window shell, with the page set compiled in.
include(${CMAKE_SOURCE_DIR}/cmake/page_set.cmake)
set(QUILLPAD_WIN32_ASSETS_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
quillpad_embed_page_set(${QUILLPAD_WIN32_ASSETS_SOURCE})
quillpad_layer(win32shell FOLDER platform/win32 DEPENDS base platform os logging text
  LIBS quillpad_webview2_sdk user32 gdi32 ole32 shell32 shlwapi dwmapi shcore)
target_sources(quillpad_win32shell PRIVATE ${QUILLPAD_WIN32_ASSETS_SOURCE})

include(${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)
quillpad_check_layers()

# The Windows program: the core on the Win32 shell, a desktop program without
# a console. WebView2Loader.dll and the core's DLLs go beside it.
add_executable(quillpad WIN32 ${CMAKE_SOURCE_DIR}/src/main_win32.cpp ${CMAKE_SOURCE_DIR}/src/run_win32.cpp)
target_compile_options(quillpad PRIVATE -Wall -Wextra)
target_link_options(quillpad PRIVATE -municode)
target_link_libraries(quillpad PRIVATE quillpad_app quillpad_win32shell quillpad_instance_win32)
quillpad_copy_runtime_dlls(quillpad)
add_custom_command(TARGET quillpad POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QUILLPAD_WEBVIEW2_DIR}/x64/WebView2Loader.dll $<TARGET_FILE_DIR:quillpad>)
include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)

# Everything but the desktop back end, for the shared core tests.
add_library(quillpad_core INTERFACE)
target_link_libraries(quillpad_core INTERFACE quillpad_app quillpad_crypto)

if(QUILLPAD_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests)
endif()
