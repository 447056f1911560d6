# The direction of the includes between the layers, run as a test (cmake -P with ONDRIX_ROOT set
# to the source tree): the engine and the effects never include the host interface (the shell
# turns host types into the engine's own; only the engine-only entry meets the interface), the
# engine never includes its editor or the drawing kit (it knows the editor through its link), the
# effects never include the instrument, and the lookup tables below both include no other layer.
# Nor do the engine and the effects name the host interface's types and constants (Vst..., kVst...),
# but for the overrides of the shell that must: the output pins' properties and the size of the
# parameters' texts. Lists every include and every name that breaks a rule, and fails.
cmake_minimum_required(VERSION 3.25)

if(NOT ONDRIX_ROOT)
    message(FATAL_ERROR "ONDRIX_ROOT is not set")
endif()

set(broken "")
function(check_folder folder pattern)
    file(GLOB_RECURSE sources RELATIVE "${ONDRIX_ROOT}"
         "${ONDRIX_ROOT}/${folder}/*.h" "${ONDRIX_ROOT}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        if(source IN_LIST ARGN)
            continue()
        endif()
        file(STRINGS "${ONDRIX_ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${pattern}")
        foreach(line IN LISTS lines)
            list(APPEND broken "${source}: ${line}")
        endforeach()
    endforeach()
    set(broken "${broken}" PARENT_SCOPE)
endfunction()

check_folder(instrument "platform/vst24/" instrument/engineEntry.cpp)
check_folder(instrument "editor/")
check_folder(instrument "editor-framework/")
check_folder(instrument "platform/gui/")
check_folder(effects "platform/vst24/")
check_folder(effects "instrument/")
check_folder(dsp "platform/")
check_folder(dsp "framework/")
check_folder(dsp "instrument/")
check_folder(dsp "effects/")

# The host interface's names that the engine may use: the pins of getOutputProperties, and the
# size of the texts of getParameterName, getParameterLabel and getParameterDisplay.
set(allowed_vst_names VstPinProperties kVstPinIsActive kVstPinIsStereo kVstParamTextSize)
function(check_vst_names folder)
    file(GLOB_RECURSE sources RELATIVE "${ONDRIX_ROOT}"
         "${ONDRIX_ROOT}/${folder}/*.h" "${ONDRIX_ROOT}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        file(STRINGS "${ONDRIX_ROOT}/${source}" lines REGEX "(^|[^A-Za-z0-9_])k?Vst[A-Za-z0-9_]*")
        foreach(line IN LISTS lines)
            string(REGEX MATCHALL "(^|[^A-Za-z0-9_])k?Vst[A-Za-z0-9_]*" names "${line}")
            foreach(name IN LISTS names)
                string(REGEX REPLACE "^[^A-Za-z0-9_]" "" name "${name}")
                if(NOT name IN_LIST allowed_vst_names)
                    list(APPEND broken "${source}: ${name}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(broken "${broken}" PARENT_SCOPE)
endfunction()

check_vst_names(instrument)
check_vst_names(effects)

if(broken)
    list(JOIN broken "\n  " text)
    message(FATAL_ERROR "includes and names against the direction of the layers:\n  ${text}")
endif()
