# What the Windows build uses, all of it from package registries: NuGet
# packages restored into the build folder, Debian's header-only libraries
# through a folder that holds only them, GoogleTest built from Debian's source.

# --- Wine, for ctest and for test discovery --------------------------------
set(QUILLPAD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${QUILLPAD_WINEPREFIX})

# --- NuGet ---------------------------------------------------------------
set(QUILLPAD_WEBVIEW2_VERSION 1.0.4314.35)
set(QUILLPAD_E_SQLITE3_VERSION 3.53.3)
set(QUILLPAD_LIBSODIUM_VERSION 1.0.22)
set(QUILLPAD_NUGET_DIR ${CMAKE_BINARY_DIR}/nuget)

function(quillpad_restore_nuget)
  set(project_dir ${CMAKE_BINARY_DIR}/nuget-restore)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nuget_packages.csproj.in
                 ${project_dir}/packages.csproj @ONLY)
  set(stamp ${QUILLPAD_NUGET_DIR}/restored-${QUILLPAD_WEBVIEW2_VERSION}-${QUILLPAD_E_SQLITE3_VERSION}-${QUILLPAD_LIBSODIUM_VERSION})
  if(EXISTS ${stamp})
    return()
  endif()
  find_program(DOTNET_EXECUTABLE dotnet REQUIRED)
  message(STATUS "Restoring the Windows NuGet packages into ${QUILLPAD_NUGET_DIR}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DOTNET_NOLOGO=1 DOTNET_CLI_TELEMETRY_OPTOUT=1
            ${DOTNET_EXECUTABLE} restore ${project_dir}/packages.csproj --packages ${QUILLPAD_NUGET_DIR}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    message(FATAL_ERROR "dotnet restore failed:\n${out}")
  endif()
  file(TOUCH ${stamp})
endfunction()
quillpad_restore_nuget()

set(QUILLPAD_WEBVIEW2_DIR ${QUILLPAD_NUGET_DIR}/microsoft.web.webview2/${QUILLPAD_WEBVIEW2_VERSION}/build/native)
set(QUILLPAD_E_SQLITE3_DLL
    ${QUILLPAD_NUGET_DIR}/sqlitepclraw.lib.e_sqlite3/${QUILLPAD_E_SQLITE3_VERSION}/runtimes/win-x64/native/e_sqlite3.dll)
set(QUILLPAD_LIBSODIUM_DLL
    ${QUILLPAD_NUGET_DIR}/libsodium/${QUILLPAD_LIBSODIUM_VERSION}/runtimes/win-x64/native/libsodium.dll)

# An import library for a DLL that ships without one, made from the DLL's own
# export table: the linker then checks every function we call at build time.
function(quillpad_import_dll target dll)
  get_filename_component(base ${dll} NAME_WE)
  set(dir ${CMAKE_BINARY_DIR}/import-libs)
  set(implib ${dir}/lib${base}.dll.a)
  if(NOT EXISTS ${implib})
    file(MAKE_DIRECTORY ${dir})
    find_program(GENDEF_EXECUTABLE gendef REQUIRED)
    find_program(DLLTOOL_EXECUTABLE x86_64-w64-mingw32-dlltool REQUIRED)
    execute_process(COMMAND ${GENDEF_EXECUTABLE} - ${dll} OUTPUT_FILE ${dir}/${base}.def
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      execute_process(COMMAND ${DLLTOOL_EXECUTABLE} -d ${dir}/${base}.def -D ${base}.dll -l ${implib}
                      RESULT_VARIABLE failed)
    endif()
    if(failed)
      message(FATAL_ERROR "cannot make an import library for ${dll}")
    endif()
  endif()
  add_library(${target} SHARED IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_IMPLIB ${implib} IMPORTED_LOCATION ${dll})
endfunction()

# --- Header-only libraries ----------------------------------------------
# Only these three folders, never /usr/include itself: Linux headers there
# must not stand in for Windows ones.
set(QUILLPAD_HEADER_DIR ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${QUILLPAD_HEADER_DIR})
foreach(folder nlohmann spdlog fmt)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${QUILLPAD_HEADER_DIR}/${folder} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUILLPAD_HEADER_DIR})
add_library(fmt::fmt-header-only INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt-header-only PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${QUILLPAD_HEADER_DIR} INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
# Wide file names: a log folder under a Chinese user name must open.
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_LINK_LIBRARIES fmt::fmt-header-only
  INTERFACE_COMPILE_DEFINITIONS SPDLOG_WCHAR_FILENAMES)

# --- SQLite ----------------------------------------------------------------
# The DLL from NuGet, Debian's sqlite3.h (the C interface is the same across
# 3.x; the DLL is the newer of the two) in a folder of its own, and an import
# library made from the DLL's exports.
set(QUILLPAD_SQLITE_HEADER_DIR ${CMAKE_BINARY_DIR}/sqlite-include)
file(MAKE_DIRECTORY ${QUILLPAD_SQLITE_HEADER_DIR})
foreach(header sqlite3.h)
  file(CREATE_LINK /usr/include/${header} ${QUILLPAD_SQLITE_HEADER_DIR}/${header} SYMBOLIC)
endforeach()
quillpad_import_dll(e_sqlite3 ${QUILLPAD_E_SQLITE3_DLL})
set_target_properties(e_sqlite3 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUILLPAD_SQLITE_HEADER_DIR})

# --- GoogleTest from Debian's source --------------------------------------
set(QUILLPAD_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian: googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUILLPAD_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# (it names its targets GTest::gtest, GTest::gtest_main and GTest::gmock itself)

# Copies the DLLs a test program loads next to it, as an installer would.
function(quillpad_copy_runtime_dlls target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}> $<TARGET_FILE_DIR:${target}>
    COMMAND_EXPAND_LISTS)
endfunction()

# --- WebView2 SDK headers -------------------------------------------------
# The NuGet package's WebView2.h includes "EventToken.h"; mingw-w64 spells
# it eventtoken.h, which a case-sensitive file system does not find, so a
# folder of its own gives it the SDK's spelling.
set(QUILLPAD_WEBVIEW2_SHIM_DIR ${CMAKE_BINARY_DIR}/webview2-include)
file(MAKE_DIRECTORY ${QUILLPAD_WEBVIEW2_SHIM_DIR})
find_file(QUILLPAD_MINGW_EVENTTOKEN_H eventtoken.h PATHS /usr/x86_64-w64-mingw32/include NO_DEFAULT_PATH REQUIRED)
file(CREATE_LINK ${QUILLPAD_MINGW_EVENTTOKEN_H} ${QUILLPAD_WEBVIEW2_SHIM_DIR}/EventToken.h SYMBOLIC)
if(NOT TARGET quillpad_webview2_sdk)
  add_library(quillpad_webview2_sdk INTERFACE IMPORTED GLOBAL)
  set_target_properties(quillpad_webview2_sdk PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "${QUILLPAD_WEBVIEW2_DIR}/include;${QUILLPAD_WEBVIEW2_SHIM_DIR}")
endif()
