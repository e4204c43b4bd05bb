# The Windows tray, hotkeys and missing-runtime message (src/platform/win32/
# tray.*, hotkeys.*, missing_runtime.*, hidden_window.*): part of the Win32
# shell's layer, declared here while that layer is not.
if(NOT TARGET quillpad_win32shell)
  quillpad_layer(win32shell FOLDER platform/win32 DEPENDS base platform os logging LIBS user32 shell32 gdi32)
endif()
target_link_libraries(quillpad_win32shell PUBLIC user32 shell32 gdi32)

# The tray picture, compiled in as on Linux.
set(QUILLPAD_WIN32_TRAY_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/win32_tray_icon_png.cpp)
add_custom_command(OUTPUT ${QUILLPAD_WIN32_TRAY_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/icons/quillpad-32.png
          -DOUTPUT=${QUILLPAD_WIN32_TRAY_ICON_SOURCE} -DHEADER=platform/win32/tray_icon_png.hpp
          -DFUNCTION=tray_icon_png -DNAMESPACE=quillpad::platform::win32
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/quillpad-32.png ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
          ${CMAKE_SOURCE_DIR}/cmake/byte_array.cmake
  COMMENT "Embedding the tray picture")
target_sources(quillpad_win32shell PRIVATE ${QUILLPAD_WIN32_TRAY_ICON_SOURCE})
