# Vorlent's releases, newest first: the version, the day it came out and what
# it brought, in short lines for people. The About window and the splash
# picture show the version with the month of its release, the AppStream data
# lists every release, and the Debian package's changelog is made from them.
#
# vorlent_release(<version> <YYYY-MM-DD> <line>...)
set(VORLENT_RELEASES)
function(vorlent_release version date)
    if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]$")
        message(FATAL_ERROR "release ${version}: the date ${date} is not YYYY-MM-DD")
    endif()
    foreach(line IN LISTS ARGN)
        # The Debian changelog puts four characters before each line, and
        # lines longer than 80 characters do not read well in a terminal.
        string(LENGTH "${line}" length)
        if(length GREATER 76)
            message(FATAL_ERROR "release ${version}: shorten \"${line}\" to 76 characters")
        endif()
    endforeach()
    list(APPEND VORLENT_RELEASES ${version})
    set(VORLENT_RELEASES ${VORLENT_RELEASES} PARENT_SCOPE)
    set(VORLENT_RELEASE_${version}_DATE ${date} PARENT_SCOPE)
    set(VORLENT_RELEASE_${version}_NOTES ${ARGN} PARENT_SCOPE)
endfunction()

vorlent_release(2.0 2026-12-14
    "Counts the enemy's respawn wave down every second, with warning cues"
    "Map presets for three game modes, and a map rotation on a hotkey"
    "System-wide hotkeys on X11, also while a game holds the whole keyboard"
    "Cues play through PulseAudio or PipeWire from the server's sample cache"
    "Installs from a Debian package, with a menu entry and a manual page"
)

if(NOT PROJECT_VERSION IN_LIST VORLENT_RELEASES)
    message(FATAL_ERROR "The version ${PROJECT_VERSION} has no release in ${CMAKE_CURRENT_LIST_FILE}")
endif()
set(VORLENT_RELEASE_DATE ${VORLENT_RELEASE_${PROJECT_VERSION}_DATE})
