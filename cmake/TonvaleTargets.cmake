# Shared compile options and the one precompiled header of the project.

add_library(tonvale_options INTERFACE)
target_compile_options(tonvale_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
target_compile_definitions(tonvale_options INTERFACE
    QT_NO_KEYWORDS
    _REENTRANT # libmpv's flags define it; defined everywhere so the one PCH fits every target
    QT_USE_QSTRINGBUILDER
    TONVALE_VERSION="${PROJECT_VERSION}"
    TONVALE_BUILD_NUMBER="${TONVALE_BUILD_NUMBER}")
if(TONVALE_TESTS)
    include(${CMAKE_CURRENT_LIST_DIR}/CheckedTasks.cmake)
    tonvale_checked_tasks(tonvale_options)
endif()
# GCC's collector runs each time its heap passes the last size by half, from 128 MB on: in a
# sanitized translation unit of this project (1-3 GB allocated) it took a tenth of the time.
# Collecting only from 1 GB on costs some memory (a unity batch of the tests peaks near 2.5 GB
# instead of 2 GB) and saves 5 to 10% of each compilation.
target_compile_options(tonvale_options INTERFACE --param=ggc-min-heapsize=1048576)
if(TONVALE_SANITIZE)
    target_compile_options(tonvale_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer)
    target_link_options(tonvale_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
    # The sanitizers' reports need file, line and function names only (at -O0 nothing is
    # inlined): line tables (-g1) instead of full debug info save about 7% of each compilation.
    # They stay in the objects: the sanitizers' symbolizer finds no lines in split DWARF (.dwo),
    # and line tables are small enough to link. The test build's debugger shows no local
    # variables; the run build keeps full debug info.
    target_compile_options(tonvale_options INTERFACE $<$<CONFIG:Debug>:-g1>)
else()
    # Full debug info goes to .dwo files beside the objects: the linker reads and writes only
    # skeletons.
    target_compile_options(tonvale_options INTERFACE $<$<CONFIG:Debug>:-gsplit-dwarf>)
endif()

# mold (in tonvale.sh's package list) links the big debug and sanitizer binaries in a fraction
# of ld.bfd's time; without it the default linker is used.
find_program(TONVALE_MOLD mold)
if(TONVALE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# One precompiled header (Qt Core/Network/Gui plus the standard library) shared by every target
# of the project: the logic targets, the QML modules, the app and the test programs. GCC takes a
# precompiled header only where the definitions and options it depends on are the same, so every
# target that reuses it links tonvale_logic_deps (or, for the tests, a library that does); further
# modules' definitions (QT_QML_LIB, QT_TESTLIB_LIB) touch none of its headers. -Winvalid-pch
# (CMake's) warns where it does not fit.
add_library(tonvale_logic_deps INTERFACE)
target_link_libraries(tonvale_logic_deps INTERFACE
    tonvale_options Qt6::Core Qt6::Gui Qt6::Network QCoro6::Core QCoro6::Network)

if(TONVALE_PCH)
    add_library(tonvale_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(tonvale_pch PUBLIC tonvale_logic_deps)
    target_precompile_headers(tonvale_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    # Nothing to moc here; and the automoc step would wait for every linked target.
    set_target_properties(tonvale_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()

# Automoc does not notice a header that a new glob result brings in (its Ninja rule depends
# only on the headers it scanned before). When a target's source list changes, its autogen
# timestamp is removed at configure time, so the next build scans again.
function(tonvale_autogen_follows_sources target sources)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    string(REPLACE ";" "\n" content "${sources}")
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# tonvale_folder(<target> [DEPENDS <targets>...] [LIBS <libraries>...])
# An OBJECT library holding every source file of the current folder and its subfolders
# (subfolders with a CMakeLists.txt of their own excluded by EXCLUDE).
#
# With QML_URI the folder is one QML module instead: a static library with position-independent
# code (Qt cannot back a QML module with an OBJECT library) holding the folder's C++ types and
# every qml/*.qml file, plus the files of the folder's assets/ directory as resources. Such a
# target links none of the folders it depends on (their objects would be copied into it and
# reach App twice); it uses their headers and waits for them to be built. App takes the whole
# archive. Targets that depend on a QML folder link its <target>_usage (its libraries) only.
function(tonvale_folder target)
    cmake_parse_arguments(ARG "NO_PCH" "QML_URI" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
    endforeach()
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    set(depends)
    foreach(dep IN LISTS ARG_DEPENDS)
        if(TARGET ${dep}_usage)
            list(APPEND depends ${dep}_usage)
        else()
            list(APPEND depends ${dep})
        endif()
    endforeach()
    if(ARG_QML_URI)
        add_library(${target} STATIC ${sources})
        add_library(${target}_usage INTERFACE)
        target_link_libraries(${target}_usage INTERFACE ${ARG_LIBS})
        target_link_libraries(${target} PUBLIC tonvale_logic_deps ${target}_usage)
        foreach(dep IN LISTS ARG_DEPENDS)
            if(TARGET ${dep}_usage)
                target_link_libraries(${target} PUBLIC ${dep}_usage)
            endif()
            add_dependencies(${target} ${dep})
        endforeach()
        file(GLOB_RECURSE qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml)
        file(GLOB_RECURSE assets CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/assets/*)
        # The generated type registration includes each header by its bare name.
        set(header_dirs)
        foreach(src IN LISTS sources)
            get_filename_component(dir ${src} DIRECTORY)
            list(APPEND header_dirs ${dir})
        endforeach()
        list(REMOVE_DUPLICATES header_dirs)
        target_include_directories(${target} PRIVATE ${header_dirs})
        qt_add_qml_module(${target}
            URI ${ARG_QML_URI}
            VERSION 1.0
            NO_PLUGIN
            QML_FILES ${qml_files}
            RESOURCES ${assets})
        # The module's own definitions (QT_QML_LIB and the like) do not touch the header's
        # Core/Network headers, so the one PCH fits here too.
        if(TONVALE_PCH AND NOT ARG_NO_PCH)
            target_precompile_headers(${target} REUSE_FROM tonvale_pch)
        endif()
    else()
        add_library(${target} OBJECT ${sources})
        target_link_libraries(${target} PUBLIC tonvale_logic_deps ${depends} ${ARG_LIBS})
        if(TONVALE_PCH AND NOT ARG_NO_PCH)
            target_precompile_headers(${target} REUSE_FROM tonvale_pch)
        endif()
    endif()
    tonvale_autogen_follows_sources(${target} "${sources}")
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    # Unity batches of one source folder each; deferred to the end of the folder's
    # CMakeLists.txt, so that a file given its own definitions there compiles alone.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tonvale_unity [[${target}]] BY_FOLDER
        BATCH ${TONVALE_UNITY_FOLDER_BATCH})")
endfunction()

# Unity builds (TONVALE_UNITY): a target's sources compile together in batches of
# TONVALE_UNITY_TEST_BATCH files (in path order, so neighbours in a folder share a batch): the
# headers are parsed and their templates instantiated once per batch instead of once per file,
# and the code of the header functions they use (three quarters of a sanitized object) is
# generated once per batch (two batches of six test files cost a quarter more than one of
# twelve). The test programs batch across their folders; the source folders' targets batch each
# folder on its own (BY_FOLDER). Only the project's own files take part; generated sources (moc,
# resources, QML registration) and files with definitions of their own compile alone.
# A file that cannot share a batch (a name in an unnamed namespace or a static function that
# clashes with one of a neighbour, a macro it defines, a `using namespace`) compiles on its own
# when its path (from the project root) is in TONVALE_UNITY_EXCLUDE below.
set(TONVALE_UNITY_TEST_BATCH 12 CACHE STRING "Source files per unity batch of a test program")
set(TONVALE_UNITY_FOLDER_BATCH 8 CACHE STRING "Source files per unity batch of a source folder")
set(TONVALE_UNITY_EXCLUDE
    # The source folders' batches (one folder each): a file-local kTag (the log tag) as in a
    # neighbour of the folder
    src/playback/player_manager.cpp
    src/playback/proxy/proxy_stream_source.cpp
    src/playback/stop_timer.cpp
    src/shell/mpris_service.cpp
    src/shell/route_table.cpp
    src/shell/window/single_instance.cpp
    src/shell/window/window_bloc.cpp
    src/store/background/offline_mode_check.cpp
    src/store/music_service_ext.cpp
    src/views/toast_host.cpp
    # other file-local names
    src/service/audio_station/quick_connect_server_info.cpp # absent(), as in the readers
    src/service/plex/plex_records.cpp # now(), as in plex_readers.cpp
    src/service/subsonic/subsonic_interceptor.cpp # kReadOffThreadFrom, as in subsonic_service.cpp
    src/store/background/background_task_bloc.cpp # kTag and flag(), as in its neighbours
)

# tonvale_unity(<target> [BY_FOLDER] [BATCH <files>])
# BY_FOLDER (the source folders): a batch holds files of one folder only, so a file added to a
# folder changes no other folder's batches. BATCH: files per batch (TONVALE_UNITY_TEST_BATCH).
function(tonvale_unity target)
    if(NOT TONVALE_UNITY)
        return()
    endif()
    cmake_parse_arguments(ARG "BY_FOLDER" "BATCH" "" ${ARGN})
    if(NOT ARG_BATCH)
        set(ARG_BATCH ${TONVALE_UNITY_TEST_BATCH})
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(SORT sources)
    foreach(src IN LISTS sources)
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
            OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE in_tree)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(own_definitions ${src} COMPILE_DEFINITIONS)
        if(NOT in_tree OR generated OR relative IN_LIST TONVALE_UNITY_EXCLUDE OR skip
                OR own_definitions)
            continue()
        endif()
        set(group ${target})
        if(ARG_BY_FOLDER) # a count per folder: a folder's files need not be neighbours in the list
            cmake_path(GET relative PARENT_PATH dir)
            string(MAKE_C_IDENTIFIER "${dir}" dir)
            set(group ${target}_${dir})
        endif()
        if(NOT DEFINED count_${group})
            set(count_${group} 0)
        endif()
        math(EXPR batch "${count_${group}} / ${ARG_BATCH}")
        math(EXPR count_${group} "${count_${group}} + 1")
        set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${group}_${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # Unnamed-namespace types of a batched file are no longer those of "the main file".
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
