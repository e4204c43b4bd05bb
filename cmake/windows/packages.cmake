# The installer and the portable zip of the Windows program
# (scripts/package-windows.sh, installer/quillpad.nsi), built with the rest
# of the Windows build, so CI makes them every time.
set(QUILLPAD_SETUP_EXE ${CMAKE_BINARY_DIR}/packages/Quillpad-${PROJECT_VERSION}-setup.exe)
set(QUILLPAD_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/packages/Quillpad-${PROJECT_VERSION}-portable.zip)
if(TARGET quillpad)
  # The program's icon and version information, from the application picture.
  enable_language(RC)
  find_program(CONVERT_EXECUTABLE convert REQUIRED)
  set(QUILLPAD_ICON ${CMAKE_BINARY_DIR}/generated/quillpad.ico)
  add_custom_command(OUTPUT ${QUILLPAD_ICON}
    COMMAND ${CONVERT_EXECUTABLE} ${CMAKE_SOURCE_DIR}/icons/quillpad-256.png
            -define icon:auto-resize=256,48,32,16 ${QUILLPAD_ICON}
    DEPENDS ${CMAKE_SOURCE_DIR}/icons/quillpad-256.png
    COMMENT "Making the program's icon")
  configure_file(${CMAKE_SOURCE_DIR}/installer/quillpad.rc.in ${CMAKE_BINARY_DIR}/generated/quillpad.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/quillpad.rc PROPERTIES OBJECT_DEPENDS ${QUILLPAD_ICON})
  target_sources(quillpad PRIVATE ${CMAKE_BINARY_DIR}/generated/quillpad.rc)

  find_program(MAKENSIS_EXECUTABLE makensis REQUIRED)
  find_program(ZIP_EXECUTABLE zip REQUIRED)
  add_custom_command(OUTPUT ${QUILLPAD_SETUP_EXE} ${QUILLPAD_PORTABLE_ZIP}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/package-windows.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:quillpad>
            ${QUILLPAD_ICON}
    DEPENDS quillpad ${CMAKE_SOURCE_DIR}/installer/quillpad.nsi ${CMAKE_SOURCE_DIR}/scripts/package-windows.sh
            ${QUILLPAD_ICON}
    COMMENT "Packaging the Windows installer and the portable zip")
  add_custom_target(windows_packages ALL DEPENDS ${QUILLPAD_SETUP_EXE} ${QUILLPAD_PORTABLE_ZIP})
endif()
