# Build helpers shared by every folder of the project.

# Threads come from the toolchain; the lock type needs them.
find_package(Threads REQUIRED)

if(ONDRIX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz tree (clang): every library carries libFuzzer's coverage and the sanitizers, and any
# report ends the run; the fuzz targets add libFuzzer's own main when they link.
if(ONDRIX_FUZZ)
    if(ONDRIX_SANITIZE OR ONDRIX_TSAN OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets build with clang and their own sanitizers: use the fuzz preset")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ONDRIX_TSAN)
    if(ONDRIX_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: use its own build tree")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Warnings for our own targets; third-party code never gets these.
function(ondrix_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ONDRIX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# ondrix_library(<name> SOURCES ... [DEPS ...])
# One static library per source folder; the project root is the include root, so headers
# are included by their path ("framework/core/kavoStr.h").
function(ondrix_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    ondrix_warnings(${name})
endfunction()

# ondrix_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [COST <n>])
# One GoogleTest executable per test folder, registered with ctest test by test. Tests that need
# an X server live in executables of their own labelled x11 (ctest -L x11 / -LE x11). COST marks
# an executable whose tests each take many seconds: a fresh tree has no timings yet, and ctest
# starts the costly ones first instead of leaving them to run alone at the end.
function(ondrix_test name)
    cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT ARG_COST)
        set(ARG_COST 0)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    ondrix_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "LC_ALL=C" COST ${ARG_COST} LABELS "${ARG_LABELS}")
endfunction()

# ondrix_vst_plugin(<name> SOURCES ... [DEPS ...] [OUTPUT_NAME <file name without .so>])
# A VST 2.4 plug-in library: a module that a host loads with dlopen. It exports VSTPluginMain
# and main and nothing else, so its code never clashes with the host's or another plug-in's.
# The sources define createEffectInstance.
function(ondrix_vst_plugin name)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;DEPS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:platform_vst24_entry>)
    target_link_libraries(${name} PRIVATE platform_vst24 ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                          VISIBILITY_INLINES_HIDDEN ON)
    if(ARG_OUTPUT_NAME)
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    endif()
    # -z nodelete: a host's dlclose leaves the library in memory. Its process-wide state (the log,
    # the shell's lock and instance count, the string constants) is built on first use and never
    # destroyed, so unloading would lose that memory at every load and unload a host does.
    target_link_options(${name} PRIVATE
        "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vstPlugin.map" "LINKER:--no-undefined"
        "LINKER:-z,nodelete")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/vstPlugin.map)
    ondrix_warnings(${name})
endfunction()
