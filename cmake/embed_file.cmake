# Script mode (cmake -P): writes a C++ source whose function FUNCTION (declared
# in HEADER, namespace quillpad::platform::gtk) returns the bytes of INPUT.
# Inputs: INPUT, OUTPUT, HEADER, FUNCTION.
include(${CMAKE_CURRENT_LIST_DIR}/byte_array.cmake)
byte_array("${INPUT}" bytes array)
set(source "// Generated at build time from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace quillpad::platform::gtk {
namespace {
${array}}  // namespace

std::span<const unsigned char> ${FUNCTION}() { return {bytes, ${array_SIZE}}; }

}  // namespace quillpad::platform::gtk
")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
