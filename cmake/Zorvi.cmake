# Shared build rules: flags, modules of the application library, tests.

set(ZORVI_WARNINGS -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
# Warnings are errors in every build, not only in CI: a developer's build and CI's clean clone then compile
# with the same flags and share the compiler cache (a flag that differs makes every object a miss).
set(ZORVI_WERROR ON CACHE BOOL "Treat warnings as errors")
if(ZORVI_WERROR)
    list(APPEND ZORVI_WARNINGS -Werror)
    # GCC's sanitizer instrumentation makes -Wmaybe-uninitialized report false positives (its manual
    # advises against -Werror with sanitizers); the normal build keeps the check as an error.
    if(ZORVI_SANITIZE)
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
    "${PROJECT_SOURCE_DIR}/tests/support/fake_backend.h")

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

# A library of ours: static, or shared in the test builds. A shared one is put in lib/ of the build tree,
# defines no <target>_EXPORTS (its compile lines are those of the static build) and must link every library
# whose symbols it uses (-z defs), as a test links only what its folder needs.
function(zorvi_add_library name)
    zorvi_refuse_inline_providers(${ARGN})
    add_library(${name} ${ZORVI_LIBRARY_KIND} ${ARGN})
    zorvi_target_defaults(${name})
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
        zorvi_add_library(${name} ${sources} ${resources})
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/app" "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        list(LENGTH cpp ncpp)
        if(ncpp GREATER 2)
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
function(zorvi_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;COMMAND" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    zorvi_target_defaults(${name})
    target_link_libraries(${name} PRIVATE zorvi_test_support ${ARG_LIBS} Qt6::Test)
    target_precompile_headers(${name} REUSE_FROM zorvi_test_support)
    # A test's moc output is included by the test itself, so automoc's own file is empty; compiled with the
    # shared header it would still emit that header's inline code, ~10 s per test.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(ARG_COMMAND)
        add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZORVI_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT}
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
