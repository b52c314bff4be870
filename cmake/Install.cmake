# What an outside project finds after `cmake --install`: a CMake package and a pkg-config file.
# The libraries and their headers are installed where they are declared.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Marvix)
install(EXPORT Marvix NAMESPACE Marvix:: FILE MarvixTargets.cmake DESTINATION ${package_dir})
configure_file(cmake/MarvixConfig.cmake.in MarvixConfig.cmake @ONLY)
write_basic_package_version_file(MarvixConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MarvixConfig.cmake ${PROJECT_BINARY_DIR}/MarvixConfigVersion.cmake
        DESTINATION ${package_dir})

# Its paths start from the file's own place, so `cmake --install --prefix` works.
file(RELATIVE_PATH pkgconfig_to_includes
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/marvix.pc.in marvix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/marvix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# A program linked with the libraries should start at once, as one linked with the system's does.
# When they go where the dynamic linker looks, as with `sudo cmake --install` into /usr/local/lib,
# that needs a fresh cache. Elsewhere, and in a staged install (DESTDIR), there is none to mend.
install(CODE "set(marvix_libdir \"${CMAKE_INSTALL_LIBDIR}\")")
install(CODE [[
    find_program(marvix_ldconfig ldconfig PATHS /sbin /usr/sbin NO_CACHE)
    if(marvix_ldconfig AND "$ENV{DESTDIR}" STREQUAL "")
        file(REAL_PATH "${marvix_libdir}" marvix_installed BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
        # Lists the folders that it searches, and changes nothing.
        execute_process(COMMAND ${marvix_ldconfig} -v -N -X OUTPUT_VARIABLE marvix_searched
                        ERROR_QUIET)
        string(REGEX MATCHALL "(^|\n)/[^:\n]*" marvix_searched "${marvix_searched}")
        foreach(marvix_folder IN LISTS marvix_searched)
            string(STRIP "${marvix_folder}" marvix_folder)
            file(REAL_PATH "${marvix_folder}" marvix_folder)
            if(marvix_folder STREQUAL marvix_installed)
                execute_process(COMMAND ${marvix_ldconfig} RESULT_VARIABLE marvix_failed)
                if(marvix_failed)
                    message(WARNING "Programs will find the libraries after `sudo ldconfig`.")
                endif()
                break()
            endif()
        endforeach()
    endif()
]])
