# One way to declare a library, a test and a benchmark, so that warnings, sanitizers
# and the test environment are the same everywhere.
#
# Test names: <layer>.<unit> in lower case, the layer being the folder under src/ and tests/
# (core.atomicfile, engine.engine, registry.regfilestore, desktop.install, app.tfmain). A
# shell test of the built program end to end is <layer>.e2e-<script>, after its script in
# kebab case (app.e2e-setup-run for tests/app/e2e/setup-run.sh). The first argument of
# brenmoor_add_gtest, brenmoor_add_qtest and brenmoor_add_script_test is that name; the
# executable of a test is the target named like the test with "_" for "." (engine_engine),
# since a dot in a file name reads as an extension.

function(brenmoor_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                                             $<$<BOOL:${BRENMOOR_WERROR}>:-Werror>)
endfunction()

# brenmoor_add_library(name SOURCES ... PUBLIC_LIBS ... PRIVATE_LIBS ...)
function(brenmoor_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    brenmoor_warnings(${name})
endfunction()

# brenmoor_test_target(test_name out): the target that builds the test called test_name.
function(brenmoor_test_target test_name out)
    string(REPLACE "." "_" target "${test_name}")
    set(${out} "${target}" PARENT_SCOPE)
endfunction()

# Every test runs with HOME and the XDG folders in a scratch folder of the build tree,
# so that nothing a test starts can reach the real home. Tests make their own
# temporary folders for the stores on top of that.
function(brenmoor_test_properties test_name scratch)
    set_tests_properties(${test_name} PROPERTIES
        TIMEOUT 120
        ENVIRONMENT "HOME=${scratch}/home;XDG_DATA_HOME=${scratch}/data;XDG_CONFIG_HOME=${scratch}/config;XDG_CACHE_HOME=${scratch}/cache;XDG_RUNTIME_DIR=${scratch}/runtime;BRENMOOR_REGISTRY=${scratch}/registry.reg;BRENMOOR_ENGINE_CONFIG=${scratch}/engine.cfg;QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

function(_brenmoor_scratch name out)
    set(scratch "${CMAKE_BINARY_DIR}/test-scratch/${name}")
    file(MAKE_DIRECTORY "${scratch}/home" "${scratch}/data" "${scratch}/config" "${scratch}/cache" "${scratch}/runtime")
    file(CHMOD "${scratch}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${out} "${scratch}" PARENT_SCOPE)
endfunction()

# One test executable, one CTest test started with ARGS, with the scratch home.
function(_brenmoor_add_test_executable name sources libs)
    brenmoor_test_target(${name} target)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${libs})
    brenmoor_warnings(${target})
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
    _brenmoor_scratch(${name} scratch)
    brenmoor_test_properties(${name} "${scratch}")
endfunction()

# brenmoor_add_gtest(name SOURCES ... LIBS ...): a GoogleTest executable, one CTest test.
function(brenmoor_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _brenmoor_add_test_executable(${name} "${ARG_SOURCES}"
        "${ARG_LIBS};brenmoor_testsupport;GTest::gmock;GTest::gtest_main" --gtest_brief=1)
endfunction()

# brenmoor_add_qtest(name SOURCES ... LIBS ...): a QtTest executable, one CTest test, offscreen.
function(brenmoor_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    _brenmoor_add_test_executable(${name} "${ARG_SOURCES}" "${ARG_LIBS};brenmoor_testsupport;Qt6::Test")
endfunction()

# brenmoor_add_test_tool(name SOURCES ... LIBS ... [USED_BY test AS DEFINE]): a program that
# tests start as a process of its own; with USED_BY (the test's name), the test is built
# after it and finds its path in the compile definition DEFINE.
function(brenmoor_add_test_tool name)
    cmake_parse_arguments(ARG "" "USED_BY;AS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    brenmoor_warnings(${name})
    if(ARG_USED_BY)
        brenmoor_test_target(${ARG_USED_BY} user)
        target_compile_definitions(${user} PRIVATE ${ARG_AS}="$<TARGET_FILE:${name}>")
        add_dependencies(${user} ${name})
    endif()
endfunction()

# brenmoor_add_script_test(name COMMAND ...): a shell test (end to end), with the same scratch home.
function(brenmoor_add_script_test name)
    cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    _brenmoor_scratch(${name} scratch)
    brenmoor_test_properties(${name} "${scratch}")
endfunction()
