# Installs the build into PREFIX and checks that the program and its modules lie in one folder, with
# no run path of theirs into the build tree.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE installed OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()

include(GNUInstallDirs)
set(bin "${PREFIX}/${CMAKE_INSTALL_BINDIR}")
foreach(file IN LISTS PROGRAM MODULES)
    if(NOT EXISTS "${bin}/${file}")
        message(FATAL_ERROR "${file} is not in ${bin}:\n${log}")
    endif()
    file(READ_ELF "${bin}/${file}" RUNPATH runpath RPATH rpath CAPTURE_ERROR notElf)
    if("${runpath};${rpath}" MATCHES "${BUILD_DIR}")
        message(FATAL_ERROR "${file} still looks into the build tree: ${runpath} ${rpath}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
