# The installer and the portable zip of the Windows program
# (scripts/package-windows.sh, installer/quillpad.nsi), built with the rest
# of the Windows build, so CI makes them every time.
set(QUILLPAD_SETUP_EXE ${CMAKE_BINARY_DIR}/packages/Quillpad-${PROJECT_VERSION}-setup.exe)
set(QUILLPAD_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/packages/Quillpad-${PROJECT_VERSION}-portable.zip)
if(TARGET quillpad)
  find_program(MAKENSIS_EXECUTABLE makensis REQUIRED)
  find_program(ZIP_EXECUTABLE zip REQUIRED)
  add_custom_command(OUTPUT ${QUILLPAD_SETUP_EXE} ${QUILLPAD_PORTABLE_ZIP}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/package-windows.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:quillpad>
    DEPENDS quillpad ${CMAKE_SOURCE_DIR}/installer/quillpad.nsi ${CMAKE_SOURCE_DIR}/scripts/package-windows.sh
            ${CMAKE_SOURCE_DIR}/icons/quillpad-256.png
    COMMENT "Packaging the Windows installer and the portable zip")
  add_custom_target(windows_packages ALL DEPENDS ${QUILLPAD_SETUP_EXE} ${QUILLPAD_PORTABLE_ZIP})
endif()
