# Script mode (cmake -P): writes a C++ source holding every file of ASSET_DIR
# as bytes, with its name and MIME type, so the program needs no files beside it.
# Inputs: ASSET_DIR, OUTPUT.
include(${CMAKE_CURRENT_LIST_DIR}/byte_array.cmake)
if(NOT EXISTS "${ASSET_DIR}/index.html")
  message(FATAL_ERROR "page set missing: ${ASSET_DIR}/index.html")
endif()

function(mime_type_of file out)
  get_filename_component(ext "${file}" LAST_EXT)
  string(TOLOWER "${ext}" ext)
  # extension=type pairs; text types get their charset below (a ';' would split the list)
  set(types
    .html=text/html .js=text/javascript .mjs=text/javascript .css=text/css
    .txt=text/plain .json=application/json .map=application/json .svg=image/svg+xml
    .png=image/png .jpg=image/jpeg .ico=image/x-icon .webp=image/webp
    .woff2=font/woff2 .woff=font/woff .ttf=font/ttf
    .wav=audio/wav .mp3=audio/mpeg .ogg=audio/ogg)
  set(type "application/octet-stream")
  foreach(pair IN LISTS types)
    if(pair MATCHES "^([^=]+)=(.+)$" AND CMAKE_MATCH_1 STREQUAL ext)
      set(type "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  if(type MATCHES "^text/")
    string(APPEND type "; charset=utf-8")
  endif()
  set(${out} "${type}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${ASSET_DIR}" "${ASSET_DIR}/*")
list(SORT files)
set(arrays "")
set(entries "")
set(counter 0)
foreach(file IN LISTS files)
  byte_array("${ASSET_DIR}/${file}" asset_${counter} array)
  mime_type_of("${file}" mime)
  string(APPEND arrays "${array}")
  string(APPEND entries "    {\"${file}\", \"${mime}\", asset_${counter}, ${array_SIZE}},\n")
  math(EXPR counter "${counter} + 1")
endforeach()

set(source "// Generated at build time from the page set; do not edit.
#include \"platform/embedded_assets.hpp\"

namespace quillpad::platform {
namespace {
${arrays}
const EmbeddedAsset assets[] = {
${entries}};
}  // namespace

std::span<const EmbeddedAsset> embedded_assets() { return assets; }

}  // namespace quillpad::platform
")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
