# Fails unless the Debian changelog's latest entry and the About box's product
# line name the version that project() sets. Run by CTest:
#   cmake -DVERSION=1.0 -DSOURCE_DIR=<repository> -P check_versions.cmake

file(STRINGS ${SOURCE_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
# "quillet (1.0-1) unstable; urgency=medium": the upstream part, without an
# epoch or a Debian revision.
if(NOT changelog_head MATCHES "^[a-z0-9.+-]+ \\(([0-9]+:)?([^) ]+)\\)")
    message(FATAL_ERROR "debian/changelog: cannot read a version from \"${changelog_head}\"")
endif()
set(changelog_version ${CMAKE_MATCH_2})
string(REGEX REPLACE "-[^-]*$" "" changelog_version "${changelog_version}")

file(STRINGS ${SOURCE_DIR}/res/quillet.rc about_lines ENCODING UTF-8 REGEX "\"Quillet [^\"]* 版\"")
list(LENGTH about_lines about_count)
if(NOT about_count EQUAL 1)
    message(FATAL_ERROR "res/quillet.rc: expected one \"Quillet ... 版\" line, found ${about_count}")
endif()
string(REGEX MATCH "\"Quillet ([^\"]*) 版\"" about_match "${about_lines}")
set(about_version ${CMAKE_MATCH_1})

set(failed OFF)
foreach(place changelog about)
    if(NOT ${place}_version STREQUAL VERSION)
        message(SEND_ERROR "${place} names version ${${place}_version}, project() ${VERSION}")
        set(failed ON)
    endif()
endforeach()
if(NOT failed)
    message(STATUS "debian/changelog and the About box name version ${VERSION}")
endif()
