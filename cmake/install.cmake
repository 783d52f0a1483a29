# Install rules: headers, the libraries, a relocatable CMake package exporting
# zelo::zelo (and zelo::zelo_static when built) and a relocatable zelo.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZELO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zelo)
set(zelo_install_targets "")
if(TARGET zelo)
    list(APPEND zelo_install_targets zelo)
endif()
if(TARGET zelo_static)
    list(APPEND zelo_install_targets zelo_static)
endif()

install(TARGETS ${zelo_install_targets} EXPORT zeloTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zelo.h ${PROJECT_SOURCE_DIR}/include/zelo_functions.h
              ${PROJECT_SOURCE_DIR}/include/zelo_text.h
              ${PROJECT_SOURCE_DIR}/include/zelo.hpp ${PROJECT_SOURCE_DIR}/include/zelo_text.hpp
              ${PROJECT_SOURCE_DIR}/include/zelo_fmt.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT zeloTargets NAMESPACE zelo:: DESTINATION ${ZELO_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zeloConfig.cmake.in
    ${PROJECT_BINARY_DIR}/zeloConfig.cmake INSTALL_DESTINATION ${ZELO_CMAKE_DIR})
# The SONAME changes with the major version only, and so does compatibility.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zeloConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zeloConfig.cmake ${PROJECT_BINARY_DIR}/zeloConfigVersion.cmake
        DESTINATION ${ZELO_CMAKE_DIR})

# zelo.pc finds its prefix from its own location (pkg-config's ${pcfiledir}),
# so the installed tree can be moved or installed with --prefix.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(ZELO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(ZELO_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
    file(RELATIVE_PATH zelo_pc_up "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
    string(REGEX REPLACE "/$" "" zelo_pc_up "${zelo_pc_up}")
    set(ZELO_PC_PREFIX "\${pcfiledir}/${zelo_pc_up}")
    set(ZELO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(ZELO_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
    set(ZELO_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zelo.pc.in ${PROJECT_BINARY_DIR}/zelo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zelo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
