# Script mode (cmake -P): builds the page set in UI_DIR with npm, then embeds
# UI_DIR/dist. Inputs: UI_DIR, NPM, OUTPUT, EMBED_SCRIPT.
if(NOT EXISTS "${UI_DIR}/node_modules")
  execute_process(COMMAND "${NPM}" ci WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${UI_DIR}")
  endif()
endif()
execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm run build failed in ${UI_DIR}")
endif()
set(ASSET_DIR "${UI_DIR}/dist")
include("${EMBED_SCRIPT}")
