# The Windows download, quillet-<version>-windows-x86_64.zip: the programs, a
# read-me and the license, the texts with CR LF line ends as Windows' editors
# expect. Built on request: cmake --build <dir> --target windows_zip
# Cached for the scripts that check the zip.
set(QUILLET_WINDOWS_ZIP
    ${PROJECT_BINARY_DIR}/quillet-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}.zip
    CACHE INTERNAL "The Windows zip this build makes")
set(zip_staging ${PROJECT_BINARY_DIR}/windows-zip)

configure_file(${PROJECT_SOURCE_DIR}/res/README-windows.txt.in ${zip_staging}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_staging}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# The command-line companion goes in unless the build leaves it out
# (-DQUILLET_BUILD_CLI=OFF).
set(zip_programs quillet)
if(TARGET quillet-cli)
    list(APPEND zip_programs quillet-cli)
endif()
set(zip_program_files "")
set(zip_program_names "")
foreach(program IN LISTS zip_programs)
    list(APPEND zip_program_files $<TARGET_FILE:${program}>)
    list(APPEND zip_program_names $<TARGET_FILE_NAME:${program}>)
endforeach()

add_custom_command(
    OUTPUT ${QUILLET_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${QUILLET_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E copy ${zip_program_files} ${zip_staging}
    COMMAND ${CMAKE_COMMAND} -E chdir ${zip_staging}
            ${CMAKE_COMMAND} -E tar cf ${QUILLET_WINDOWS_ZIP} --format=zip --
            ${zip_program_names} README.txt LICENSE.txt
    DEPENDS ${zip_programs} ${zip_staging}/README.txt ${zip_staging}/LICENSE.txt
    COMMENT "Packing ${QUILLET_WINDOWS_ZIP}"
    VERBATIM
)
add_custom_target(windows_zip DEPENDS ${QUILLET_WINDOWS_ZIP})
