# Fails when docs/STATEMENTS.md or docs/oracle-grants.sql is not what lis-statements makes of
# the station's statements now.
#   cmake -DTOOL=lis-statements -DSOURCE_DIR=... -DWORK_DIR=... -P check_statement_docs.cmake
set(stale "")
foreach(pair "markdown:docs/STATEMENTS.md" "grants:docs/oracle-grants.sql")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 mode)
    list(GET pair 1 file)
    set(fresh "${WORK_DIR}/statements-${mode}.out")
    execute_process(COMMAND "${TOOL}" "--${mode}" OUTPUT_FILE "${fresh}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lis-statements --${mode} failed (${rc}): the catalogue has faults")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${fresh}" "${SOURCE_DIR}/${file}"
                    RESULT_VARIABLE differs)
    if(differs)
        list(APPEND stale "${file}")
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "Out of date: ${stale}. Regenerate from the source folder with\n"
                        "  build/tools/lis-statements/lis-statements --markdown > docs/STATEMENTS.md\n"
                        "  build/tools/lis-statements/lis-statements --grants > docs/oracle-grants.sql")
endif()
message(STATUS "docs/STATEMENTS.md and docs/oracle-grants.sql are current")
