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
