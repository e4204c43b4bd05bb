# Script mode (cmake -P): writes a C++ source whose function FUNCTION (declared
# in HEADER, namespace NAMESPACE, quillpad::platform::gtk unless given)
# returns the bytes of INPUT.
# Inputs: INPUT, OUTPUT, HEADER, FUNCTION, NAMESPACE (optional).
include(${CMAKE_CURRENT_LIST_DIR}/byte_array.cmake)
if(NOT NAMESPACE)
  set(NAMESPACE quillpad::platform::gtk)
endif()
byte_array("${INPUT}" bytes array)
set(source "// Generated at build time from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {
namespace {
${array}}  // namespace

std::span<const unsigned char> ${FUNCTION}() { return {bytes, ${array_SIZE}}; }

}  // namespace ${NAMESPACE}
")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
