# Shared build rules: flags, modules of the application library, tests.

set(ZORVI_WARNINGS -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
# Warnings are errors in every build, not only in CI: a developer's build and CI's clean clone then compile
# with the same flags and share the compiler cache (a flag that differs makes every object a miss).
set(ZORVI_WERROR ON CACHE BOOL "Treat warnings as errors")
if(ZORVI_WERROR)
    list(APPEND ZORVI_WARNINGS -Werror)
    # GCC's -Wmaybe-uninitialized reports false positives under sanitizer instrumentation (its manual advises
    # against -Werror with sanitizers) and, once optimised, on moves of std::optional and std::variant inlined
    # into coroutine frames; those builds keep it as a warning. The debug build keeps the check as an error.
    if(ZORVI_SANITIZE OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        list(APPEND ZORVI_WARNINGS -Wno-error=maybe-uninitialized)
    endif()
endif()

set(ZORVI_QT_DEFINITIONS
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_FOREACH QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)

if(ZORVI_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Headers precompiled once per module: most of a module's compile time goes into these.
set(ZORVI_PCH_HEADERS <QObject> <QString> <QList> <QHash> <QDateTime> <QPointer> <QTimer> <memory> <functional>
    <optional> <vector> <nlohmann/json.hpp> <QCoroTask>)

# The tests' shared precompiled header: what nearly every test includes. A header here costs nothing per test;
# one left out is parsed again by every test that includes it.
set(ZORVI_TEST_PCH_HEADERS <QtTest> <QSignalSpy> <QApplication> <QWidget> <QLabel> <QLineEdit> <QPushButton>
    <QTemporaryDir> <QStandardPaths> <QCoroTask> <nlohmann/json.hpp>
    "${PROJECT_SOURCE_DIR}/app/core/providers/provider_container.h"
    "${PROJECT_SOURCE_DIR}/tests/support/fake_backend.h" "${PROJECT_SOURCE_DIR}/tests/support/test_metatypes.h")

# Flags of every target of ours.
function(zorvi_target_defaults target)
    target_compile_options(${target} PRIVATE ${ZORVI_WARNINGS})
    target_compile_definitions(${target} PRIVATE ${ZORVI_QT_DEFINITIONS})
endfunction()

# The test builds link each module of app/, and the test support, as a shared library of its own: a test
# program then holds only its own code, and the modules' code (with the sanitizers' check sites and their
# relocations, most of a test program's size) is on disk and linked once per build, not once per test.
# The optimised build keeps static modules, all inside data/app.so.
if(ZORVI_SHARED_MODULES)
    set(ZORVI_LIBRARY_KIND SHARED)
    # A program relinks when its own objects change, not when a library it loads is linked again.
    set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
else()
    set(ZORVI_LIBRARY_KIND STATIC)
endif()

# A provider defined inline in a header instantiates the container's machinery for its type in every file that
# includes the header: headers declare providers `extern` and a source of their module defines them.
function(zorvi_refuse_inline_providers)
    set(headers ${ARGN})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    foreach(header IN LISTS headers)
        file(STRINGS "${header}" inline_providers REGEX "^inline const (auto [A-Za-z0-9_]+ *=( *[A-Za-z]*Provider.*)? *$|[A-Za-z]*Provider)")
        if(inline_providers)
            message(FATAL_ERROR "${header}: declare providers `extern const` in the header and define them in a "
                                "source file of the module, not `inline` (${inline_providers})")
        endif()
    endforeach()
endfunction()

# Unity batches: the sources of a target of ours are compiled a few at a time, each batch one translation unit
# (build/<preset>/.../zorvi_batches/<target>_<n>.cpp). The files of a module repeat the same template
# instantiations and code generation (Qt, QCoro, the provider container, json); in one unit they are done once,
# about half the work of compiling the files one by one. CMake's own UNITY_BUILD is not used: it includes each
# file by its absolute path, so a batch's text, its line markers and __FILE__ (qWarning, Q_ASSERT) differ between
# checkouts and the shared compiler cache misses. A batch names its files relative to the source folder, which
# is on the include path and which ccache rewrites to a relative path: the same text and the same compile in
# every checkout. The files of one first-level subfolder of a module are batched together and split evenly,
# so adding a file moves the batches of its subfolder only. A batch file is rewritten only when its list changes.
# A file can be left out of batching with the source property ZORVI_NO_BATCH. The target's property
# ZORVI_UNITS is then the number of units it compiles. PROLOGUE is a line each unit begins with.
#   zorvi_batch_sources(<target> [ROOT <folder whose subfolders are the groups>] [BATCH <most files per unit>]
#                       [PROLOGUE <line>])
set(ZORVI_BATCH_SIZE 8 CACHE STRING "Most source files compiled together as one unit (1: no batches)")
function(zorvi_batch_sources target)
    cmake_parse_arguments(ARG "" "BATCH;ROOT;PROLOGUE" "" ${ARGN})
    if(NOT ARG_BATCH)
        set(ARG_BATCH ${ZORVI_BATCH_SIZE})
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(NOT ARG_ROOT)
        set(ARG_ROOT "${source_dir}")
    endif()
    set(units 0)
    # Group: the first-level subfolder (below ROOT) of each .cpp.
    set(groups "")
    foreach(src IN LISTS sources)
        if(NOT src MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(src "${src}" ABSOLUTE BASE_DIR "${source_dir}")
        get_source_file_property(skip "${src}" ZORVI_NO_BATCH)
        math(EXPR units "${units} + 1")
        if(skip)
            continue()
        endif()
        file(RELATIVE_PATH rel "${ARG_ROOT}" "${src}")
        string(REGEX MATCH "^[^/]*/" group "${rel}")
        string(MAKE_C_IDENTIFIER "g_${group}" group)
        if(NOT group IN_LIST groups)
            list(APPEND groups ${group})
        endif()
        list(APPEND files_${group} "${src}")
    endforeach()
    set_property(TARGET ${target} PROPERTY ZORVI_UNITS ${units})
    if(ARG_BATCH LESS 2)
        return()
    endif()
    set(n 0)
    set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/zorvi_batches")
    foreach(group IN LISTS groups)
        list(SORT files_${group})
        list(LENGTH files_${group} count)
        if(count LESS 2)
            continue()
        endif()
        math(EXPR batches "(${count} + ${ARG_BATCH} - 1) / ${ARG_BATCH}")
        foreach(b RANGE 1 ${batches})
            math(EXPR first "(${b} - 1) * ${count} / ${batches}")
            math(EXPR end "${b} * ${count} / ${batches}")
            math(EXPR length "${end} - ${first}")
            list(SUBLIST files_${group} ${first} ${length} members)
            set(text "// Generated by zorvi_batch_sources (cmake/Zorvi.cmake): one unit of ${target}.\n")
            if(ARG_PROLOGUE)
                string(APPEND text "${ARG_PROLOGUE}\n")
            endif()
            foreach(member IN LISTS members)
                file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${member}")
                string(APPEND text "#include \"${rel}\"\n")
            endforeach()
            set(batch "${batch_dir}/${target}_${n}.cpp")
            file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
            target_sources(${target} PRIVATE "${batch}")
            set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
            math(EXPR n "${n} + 1")
            math(EXPR units "${units} + 1 - ${length}")
        endforeach()
    endforeach()
    set_property(TARGET ${target} PROPERTY ZORVI_UNITS ${units})
    if(n EQUAL 0)
        return()
    endif()
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    # GCC warns when a type defined outside the main file holds one with internal linkage. In a batch every file
    # is an included one, so a coroutine of a lambda in an anonymous namespace (its frame holds the lambda) warns,
    # though the file is as sound as when it is compiled alone.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# A library of ours: static, or shared in the test builds. A shared one is put in lib/ of the build tree,
# defines no <target>_EXPORTS (its compile lines are those of the static build) and must link every library
# whose symbols it uses (-z defs), as a test links only what its folder needs.
function(zorvi_add_library name)
    zorvi_refuse_inline_providers(${ARGN})
    add_library(${name} ${ZORVI_LIBRARY_KIND} ${ARGN})
    zorvi_target_defaults(${name})
    zorvi_batch_sources(${name} ROOT "${ZORVI_BATCH_ROOT}")
    if(ZORVI_SHARED_MODULES)
        set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "" LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
        target_link_options(${name} PRIVATE LINKER:-z,defs)
    endif()
endfunction()

# One library per module of app/ (zorvi_add_library), named after its folder (core/api -> zorvi_core_api).
# Sources are picked up from the folder (recursively), so adding a file needs no CMake edit. A subfolder
# can be a module of its own (core/auth/screens, which links QtWidgets, inside core/auth, which does not):
# it is declared before the module that holds it and its files belong to it alone.
#   zorvi_add_module(core/api DEPS zorvi_core_providers Qt6::Network)
set(ZORVI_MODULES "" CACHE INTERNAL "")
function(zorvi_add_module dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    string(REPLACE "/" "_" name "zorvi_${dir}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc")
    foreach(m IN LISTS ZORVI_MODULES)
        string(FIND "${dir}/" "${m}/" holder)
        if(holder EQUAL 0)
            message(FATAL_ERROR "zorvi_add_module(${dir}) must come before zorvi_add_module(${m}), which holds it")
        endif()
        string(FIND "${m}/" "${dir}/" nested)
        if(nested EQUAL 0)
            foreach(kind sources resources)
                set(kept "")
                foreach(file IN LISTS ${kind})
                    string(FIND "${file}" "${CMAKE_CURRENT_SOURCE_DIR}/${m}/" inside)
                    if(NOT inside EQUAL 0)
                        list(APPEND kept "${file}")
                    endif()
                endforeach()
                set(${kind} ${kept})
            endforeach()
        endif()
    endforeach()
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        set(ZORVI_BATCH_ROOT "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
        zorvi_add_library(${name} ${sources} ${resources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/app" "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        # A precompiled header pays for itself from three units on.
        get_target_property(units ${name} ZORVI_UNITS)
        if(units GREATER 2)
            target_precompile_headers(${name} PRIVATE ${ZORVI_PCH_HEADERS})
        endif()
    else()
        zorvi_refuse_inline_providers(${sources})
        add_library(${name} INTERFACE ${sources})
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/app" "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    set(ZORVI_MODULES ${ZORVI_MODULES} ${dir} CACHE INTERNAL "")
endfunction()

# The module a test belongs to: the longest module folder that prefixes the test's folder under tests/.
function(zorvi_module_for_dir reldir out)
    set(best "")
    foreach(m IN LISTS ZORVI_MODULES)
        string(LENGTH "${m}" len)
        string(SUBSTRING "${reldir}/" 0 ${len} head)
        if(head STREQUAL m)
            string(LENGTH "${best}" blen)
            if(len GREATER blen)
                set(best "${m}")
            endif()
        endif()
    endforeach()
    if(best)
        string(REPLACE "/" "_" best "zorvi_${best}")
    endif()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Registers one QtTest executable with CTest and the test environment.
#   zorvi_add_test(tst_api_client SOURCES tst_api_client.cpp LIBS zorvi_core_api)
set(ZORVI_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "LANG=en_US.UTF-8"
    "LC_ALL=C.UTF-8"
    "TZ=Africa/Lagos"
    "QT_LOGGING_RULES=qt.qpa.*=false"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    # Screen tests save their pictures here, one folder per build (tests/support/screenshots.h).
    "ZORVI_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens")
# What every test program shares: the test support and its precompiled header.
function(zorvi_add_test_executable name)
    add_executable(${name} ${ARGN})
    set_property(TARGET ${name} PROPERTY ZORVI_TEST ON)
    zorvi_target_defaults(${name})
    target_link_libraries(${name} PRIVATE zorvi_test_support zorvi_test_startup Qt6::Test)
    target_precompile_headers(${name} REUSE_FROM zorvi_test_support)
    # A test's moc output is included by the test itself, so automoc's own file is empty; compiled with the
    # shared header it would still emit that header's inline code, ~10 s per test.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# One CTest entry, in the test environment.
#   zorvi_register_test(<name> [TIMEOUT <seconds>] COMMAND <command...>)
function(zorvi_register_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZORVI_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT}
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# A test program of its own (its own main), registered with CTest under its name.
function(zorvi_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;COMMAND" ${ARGN})
    zorvi_add_test_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    if(NOT ARG_COMMAND)
        set(ARG_COMMAND ${name})
    endif()
    zorvi_register_test(${name} TIMEOUT "${ARG_TIMEOUT}" COMMAND ${ARG_COMMAND})
endfunction()

# One program for several test files (tst_<name>.cpp, each with its QTEST_MAIN line), compiled a few at a time
# as units (zorvi_batch_sources), with one CTest entry per file, tst_<name>, that runs `<program> tst_<name>`.
# What the test files repeat (QtTest's templates, QCoro, json, the provider container, the widget helpers) is
# then instantiated once per unit, and linked once per program. Other SOURCES are compiled on their own.
#   zorvi_add_test_program(<program> TESTS <tst files...> [SOURCES ...] [LIBS ...] [BATCH <files per unit>])
function(zorvi_add_test_program program)
    cmake_parse_arguments(ARG "" "BATCH" "TESTS;SOURCES;LIBS" ${ARGN})
    zorvi_add_test_executable(${program} ${ARG_TESTS} ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_LIBS} zorvi_test_registry)
    set(extra ${ARG_SOURCES})
    list(FILTER extra INCLUDE REGEX "\\.cpp$")
    if(extra)
        set_source_files_properties(${extra} PROPERTIES ZORVI_NO_BATCH ON)
    endif()
    zorvi_batch_sources(${program} ROOT "${PROJECT_SOURCE_DIR}" BATCH ${ARG_BATCH}
        PROLOGUE "#include \"tests/support/test_batch.h\"")
    foreach(src IN LISTS ARG_TESTS)
        get_filename_component(name "${src}" NAME_WE)
        zorvi_register_test(${name} COMMAND ${program} ${name})
    endforeach()
endfunction()
