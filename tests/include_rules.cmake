# Fails when a source file includes a file its folder may not include: the folders stand on each
# other downward only (DEVELOPERS.md, "Shape"). Every #include of a project file is checked, in
# quotes (resolved beside the file first, as the compiler does) or in angle brackets. First the
# check is run on a small tree of known faults, so that it cannot pass by seeing nothing.
#   cmake -DSOURCE_DIR=... -DWORK=... -P this
cmake_policy(VERSION 3.25)

# Per top-level folder: what its files may include and the rule in words. "dir/" is the folder
# and everything below it, "dir/*" the files directly in it, anything else one file.
set(logic_below "ui/toolkit.h;platform/*")
set(below_app "core/;config/;datatests/;production/;ui/;platform/;simulation/")
set(anything_but_tools "${below_app};app/;tests/;bench/;fuzz/;tour/")
set(may_core "core/;${logic_below}")
set(rule_core "core/ includes only core/, ui/toolkit.h and the interfaces in platform/")
set(may_config "config/;core/;${logic_below}")
set(rule_config
    "config/ includes only config/, core/, ui/toolkit.h and the interfaces in platform/")
set(may_datatests "datatests/;core/;${logic_below}")
set(rule_datatests
    "datatests/ includes only datatests/, core/, ui/toolkit.h and the interfaces in platform/")
set(may_production "production/;config/;datatests/;core/;${logic_below}")
string(CONCAT rule_production "production/ includes only production/, config/, datatests/, "
                              "core/, ui/toolkit.h and the interfaces in platform/")
set(may_ui "ui/;platform/")
set(rule_ui "ui/ includes only ui/ and platform/")
set(may_platform "platform/")
set(rule_platform "platform/ includes only platform/")
set(may_simulation "simulation/;core/;config/;datatests/")
set(rule_simulation
    "simulation/ includes only simulation/ and the logic (core/, config/, datatests/)")
set(may_app "app/;${below_app}")
string(CONCAT rule_app "app/ includes only app/ and the folders below it, "
                       "never tools/, tests/, bench/, fuzz/ or tour/")
set(may_tools "tools/;${below_app}")
string(CONCAT rule_tools "tools/ holds programs beside app/: "
                         "it includes only tools/ and the folders below app/")
foreach(folder IN ITEMS tests bench fuzz tour)
    set(may_${folder} "${anything_but_tools}")
    string(CONCAT rule_${folder} "${folder}/ may include anything but tools/, "
                                 "which only its own programs include")
endforeach()

function(allowed include patterns result)
    foreach(pattern IN LISTS patterns)
        string(REGEX REPLACE "\\*$" "" folder "${pattern}")
        string(FIND "${include}" "${folder}" at)
        if(pattern MATCHES "/$" AND at EQUAL 0)
            set(${result} TRUE PARENT_SCOPE)
            return()
        elseif(pattern MATCHES "/\\*$" AND at EQUAL 0)
            string(LENGTH "${folder}" length)
            string(SUBSTRING "${include}" ${length} -1 name)
            if(NOT name MATCHES "/")
                set(${result} TRUE PARENT_SCOPE)
                return()
            endif()
        elseif(include STREQUAL pattern)
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} FALSE PARENT_SCOPE)
endfunction()

set(no_rule "give it one here and in DEVELOPERS.md")

# The faults under root, one "file:line: ..." message each, into `result`.
function(check_tree root result)
    set(faults "")
    # Build trees (a CMakeCache.txt in the folder or one below it) and hidden folders hold no
    # sources of the project.
    file(GLOB tops RELATIVE "${root}" "${root}/*")
    foreach(top IN LISTS tops)
        file(GLOB caches "${root}/${top}/CMakeCache.txt" "${root}/${top}/*/CMakeCache.txt")
        if(NOT IS_DIRECTORY "${root}/${top}" OR top MATCHES "^\\." OR caches)
            continue()
        endif()
        file(GLOB_RECURSE files RELATIVE "${root}" "${root}/${top}/*.h" "${root}/${top}/*.cpp")
        list(SORT files)
        foreach(file IN LISTS files)
            if(NOT DEFINED may_${top})
                list(APPEND faults "${file}: the folder ${top}/ has no include rule: ${no_rule}")
                continue()
            endif()
            file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
            if(NOT lines)
                continue()
            endif()
            file(READ "${root}/${file}" content)
            set(content "\n${content}")
            get_filename_component(dir "${file}" DIRECTORY)
            foreach(line IN LISTS lines)
                if(NOT line MATCHES "include[ \t]*([\"<])([^\">]+)[\">]")
                    continue()
                endif()
                set(include "${CMAKE_MATCH_2}")
                # Resolved as the compiler resolves it: beside the file (quotes only), then from
                # the top. A header of the system or of a library is in neither place; one that
                # names a folder of the tree is held to the rules even while it is missing (a
                # file moved away under an include written elsewhere meanwhile).
                if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${root}/${dir}/${include}")
                    file(RELATIVE_PATH include "${root}" "${root}/${dir}/${include}")
                elseif(NOT EXISTS "${root}/${include}")
                    string(REGEX MATCH "^[^/]+/" folder "${include}")
                    if(NOT folder OR NOT IS_DIRECTORY "${root}/${folder}")
                        continue()
                    endif()
                endif()
                allowed("${include}" "${may_${top}}" ok)
                if(NOT ok)
                    string(FIND "${content}" "\n${line}" at)
                    string(SUBSTRING "${content}" 0 ${at} before)
                    string(REGEX MATCHALL "\n" breaks "${before}")
                    list(LENGTH breaks number)
                    math(EXPR number "${number} + 1")
                    list(APPEND faults "${file}:${number}: includes \"${include}\": ${rule_${top}}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(${result} "${faults}" PARENT_SCOPE)
endfunction()

# The known faults: each kind of arrow the rules forbid, beside includes they allow.
set(sample "${WORK}/sample")
file(REMOVE_RECURSE "${sample}")
function(sample_file name)
    list(JOIN ARGN "\n" text)
    file(WRITE "${sample}/${name}" "${text}\n")
endfunction()
sample_file(app/console.h "#pragma once" "#include <vector>")
sample_file(ui/toolkit.h "#pragma once")
sample_file(ui/qt/qt_window.h "#pragma once" "#include \"ui/toolkit.h\"")
sample_file(platform/serial_port.h "#pragma once")
sample_file(platform/qt/qt_serial_port.h "#pragma once" "#include \"platform/serial_port.h\"")
sample_file(core/link.h "#pragma once" "#include \"ui/toolkit.h\""
            "#include \"platform/serial_port.h\"" "#include \"platform/qt/qt_serial_port.h\""
            "  #  include <app/console.h>")
sample_file(datatests/data.h "#pragma once" "#include \"core/link.h\""
            "#include \"ui/qt/qt_window.h\"")
sample_file(config/dialogs.h "#pragma once" "" "#include \"datatests/data.h\"")
sample_file(simulation/model.cpp "#include \"datatests/data.h\"" "#include \"app/console.h\"")
sample_file(tools/sim/line.h "#pragma once" "#include \"simulation/model.h\"")
sample_file(tools/sim/main.cpp "#include \"tools/sim/line.h\"" "#include \"line.h\""
            "#include \"app/console.h\"")
sample_file(app/main.cpp "#include \"app/console.h\"" "#include \"ui/qt/qt_window.h\""
            "#include \"tools/sim/line.h\"" "#include \"../tools/sim/line.h\"")
sample_file(tests/logic/fixture.h "#pragma once")
sample_file(tests/logic/test.cpp "#include \"fixture.h\"" "#include \"app/console.h\""
            "#include \"tools/sim/line.h\"" "#include \"tools/sim/model/gone.h\""
            "#include <sys/stat.h>" "#include \"QtCore/QString\"")
sample_file(stray/stray.cpp "#include \"core/link.h\"")
file(MAKE_DIRECTORY "${sample}/out/gcc")
file(TOUCH "${sample}/out/gcc/CMakeCache.txt")
sample_file(out/gcc/generated.cpp "#include \"tools/sim/line.h\"")
set(expected
    "app/main.cpp:3: includes \"tools/sim/line.h\": ${rule_app}"
    "app/main.cpp:4: includes \"tools/sim/line.h\": ${rule_app}"
    "config/dialogs.h:3: includes \"datatests/data.h\": ${rule_config}"
    "core/link.h:4: includes \"platform/qt/qt_serial_port.h\": ${rule_core}"
    "core/link.h:5: includes \"app/console.h\": ${rule_core}"
    "datatests/data.h:3: includes \"ui/qt/qt_window.h\": ${rule_datatests}"
    "simulation/model.cpp:2: includes \"app/console.h\": ${rule_simulation}"
    "stray/stray.cpp: the folder stray/ has no include rule: ${no_rule}"
    "tests/logic/test.cpp:3: includes \"tools/sim/line.h\": ${rule_tests}"
    "tests/logic/test.cpp:4: includes \"tools/sim/model/gone.h\": ${rule_tests}"
    "tools/sim/main.cpp:3: includes \"app/console.h\": ${rule_tools}")
check_tree("${sample}" found)
list(SORT found)
# Printed as they are, one a line (a fatal error's text is wrapped).
if(NOT found STREQUAL expected)
    string(REPLACE ";" "\n  " found "${found}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(NOTICE "On its sample the check found\n  ${found}\nwhere it should find\n  ${expected}")
    message(FATAL_ERROR "The include check itself is wrong")
endif()

check_tree("${SOURCE_DIR}" found)
if(found)
    string(REPLACE ";" "\n" found "${found}")
    message(NOTICE "${found}")
    message(FATAL_ERROR "Includes against the folders' rules (DEVELOPERS.md, \"Shape\")")
endif()
message(STATUS "Every include follows the folders' rules")
