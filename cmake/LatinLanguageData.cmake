# Builds the language data the text-recognition helper reads Latin text with: the engine's Latin
# script model, which tells l from L and 1 and reads the quotes, underscores and braces of
# terminals and code far better than its English one, with the English word list in place of its
# own. Its own holds the words of every Latin-script language and is tens of megabytes for each
# engine to load and hold; the English one is a few, and reads as well. The settings of CONFIG
# go with it.
#
# cmake -P LatinLanguageData.cmake with LATIN (the script model), ENGLISH (the English model),
# CONFIG, COMBINE, TO_WORDS, TO_LIST (the engine's combine_tessdata, dawg2wordlist and
# wordlist2dawg), WORK (a scratch folder) and OUTPUT (the file to write).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not build the Latin language data: ${ARGN}\n${errors}")
  endif()
endfunction()

file(COPY_FILE "${ENGLISH}" "${WORK}/eng.traineddata")
file(COPY_FILE "${LATIN}" "${WORK}/Latin.traineddata")
file(COPY_FILE "${CONFIG}" "${WORK}/Latin.config")
run("${COMBINE}" -e eng.traineddata eng.lstm-unicharset eng.lstm-word-dawg)
run("${COMBINE}" -e Latin.traineddata Latin.lstm-unicharset)
run("${TO_WORDS}" eng.lstm-unicharset eng.lstm-word-dawg words.txt)
run("${TO_LIST}" words.txt Latin.lstm-word-dawg Latin.lstm-unicharset)
run("${COMBINE}" -o Latin.traineddata Latin.lstm-word-dawg Latin.config)
file(COPY_FILE "${WORK}/Latin.traineddata" "${OUTPUT}")
file(REMOVE_RECURSE "${WORK}")
