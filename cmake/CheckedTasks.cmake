# In the test build, QCoro's task type is [[nodiscard]]: a task that is started and dropped
# (its failure lost, its lifetime unguarded) fails the compile. Such work goes through
# runDetached (src/core/async/detached.h) instead, which keeps its context and logs a failure.
#
# The installed headers are copied once into the build tree with the attribute added; the copy
# comes first on the include path, so every <QCoroTask>, <qcoro/...> and quoted include inside
# the headers finds it.
function(tonvale_checked_tasks target)
    get_target_property(dirs QCoro6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(source_dir "")
    foreach(dir IN LISTS dirs)
        if(EXISTS ${dir}/qcorotask.h)
            set(source_dir ${dir})
        endif()
    endforeach()
    if(NOT source_dir)
        message(WARNING "qcorotask.h not found: dropped tasks are not checked")
        return()
    endif()
    set(copy_dir ${CMAKE_BINARY_DIR}/checked-qcoro)
    file(GLOB headers RELATIVE ${source_dir} ${source_dir}/*.h)
    list(REMOVE_ITEM headers qcorotask.h)
    foreach(header IN LISTS headers)
        configure_file(${source_dir}/${header} ${copy_dir}/${header} COPYONLY)
    endforeach()
    file(READ ${source_dir}/qcorotask.h text)
    string(REPLACE "template<typename T>\nclass Task {" "template<typename T>\nclass [[nodiscard]] Task {"
        patched "${text}")
    if(patched STREQUAL text)
        message(WARNING "QCoro's Task declaration not recognised: dropped tasks are not checked")
        return()
    endif()
    file(WRITE ${copy_dir}/qcorotask.h.new "${patched}")
    file(COPY_FILE ${copy_dir}/qcorotask.h.new ${copy_dir}/qcorotask.h ONLY_IF_DIFFERENT)
    target_include_directories(${target} SYSTEM BEFORE INTERFACE ${copy_dir})
    target_compile_options(${target} INTERFACE $<IF:$<BOOL:${TONVALE_DROPPED_TASKS_WARN_ONLY}>,-Wunused-result,-Werror=unused-result>)
endfunction()
