# Fails when translations/kcon_en.ts is behind the sources (lupdate would change it) or holds an
# entry without its English. Runs lupdate on a copy, never on the file itself.
#   cmake -DLUPDATE=... -DTS=... -DSOURCES_LIST=... -DOPTIONS=... -DWORK=... -P this
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${TS}" NAME)
set(copy "${WORK}/${name}")
file(COPY_FILE "${TS}" "${copy}")
execute_process(COMMAND "${LUPDATE}" ${OPTIONS} "@${SOURCES_LIST}" -ts "${copy}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result})")
endif()
file(READ "${TS}" before)
file(READ "${copy}" after)
set(fix "update it with 'cmake --build build --target kcon_language_lupdate', then give every "
        "new entry its English")
if(NOT before STREQUAL after)
    execute_process(COMMAND diff -u "${TS}" "${copy}")
    message(FATAL_ERROR "${name} is behind the sources: ${fix}")
endif()
string(REGEX MATCHALL "<source>[^<]*(<byte[^>]*>[^<]*)*</source>[ \n]*<translation type=\"(unfinished|vanished|obsolete)\""
       unfinished "${before}")
if(unfinished)
    string(REPLACE ";" "\n" list "${unfinished}")
    message(FATAL_ERROR "${name} has entries without English:\n${list}")
endif()
message(STATUS "${name} is up to date and complete")
