# The installed library: `cmake --install <build> --prefix <dir>` puts the layers' libraries, their
# public headers, a CMake package, a pkg-config file and the format documents under <dir>.
#
# One package, one namespace: find_package(QfComponents) gives qf::<layer> for each layer and
# qf::components for all of them. The headers keep the paths the sources use
# ("grid/QorFileDBGrid.h") below include/qfcomponents, so code moves between this tree and an
# installed copy unchanged. Libraries are static unless BUILD_SHARED_LIBS is on; a shared build
# gives each library the project's version, a soversion that changes whenever the interface may
# (major.minor while the major is 0, as the package's version check says, then the major), and
# exports only the public API: the names the public headers declare (cmake/QfExports.cmake).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QF_PACKAGE_NAME QfComponents)
set(QF_PACKAGE_NAMESPACE qf::)
set(QF_PKGCONFIG_NAME qfcomponents)
set(QF_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qfcomponents)
set(QF_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/${QF_PACKAGE_NAME})
set(QF_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/qfcomponents)

# 0.x: a newer minor version may change the interface, so the soname names the minor version too.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(QF_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(QF_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# The layers, lowest first, as "target:exported name:source folder". The order is also the
# pkg-config link order reversed.
set(QF_PACKAGE_LAYERS
    qf_toolkit_core:toolkit_core:platform/toolkit
    qf_toolkit:toolkit:platform/toolkit
    qf_com:com:platform/com
    qf_engine:engine:engine
    qf_recordengine:recordengine:platform/recordengine
    qf_desktopdb:desktopdb:platform/desktopdb
    qf_dataset:dataset:dataset
    qf_controls:controls:controls
    qf_grid:grid:grid)

# Public headers: every header of a layer's folder except the Qt bridge (*_p.h), and of the
# record engine and the desktop table only those listed here, because their other headers are
# internals (the stores, the view, the Paradox file access) that include libpq's or pxlib's
# headers. A program reaches the record engine through RecordEngine.h (registration and bulk
# import), Schema.h, AccessRules.h and FilterCommand.h; the storage layer (RecordStore.h and the
# stores behind it) stays inside, so it may change without a program noticing.
set(QF_PUBLIC_HEADERS_platform/recordengine AccessRules.h FilterCommand.h RecordEngine.h Schema.h)
set(QF_PUBLIC_HEADERS_platform/desktopdb CodePage.h DatabaseAliases.h Table.h TableData.h)

set(_qf_targets)
set(_qf_folders)
set(_qf_libs)
foreach(_entry ${QF_PACKAGE_LAYERS})
  string(REPLACE ":" ";" _parts ${_entry})
  list(GET _parts 0 _target)
  list(GET _parts 1 _name)
  list(GET _parts 2 _folder)
  # A program that includes the headers compiles as C++20 too.
  target_compile_features(${_target} PUBLIC cxx_std_20)
  set_target_properties(${_target} PROPERTIES EXPORT_NAME ${_name} VERSION ${PROJECT_VERSION}
                                              SOVERSION ${QF_SOVERSION})
  list(APPEND _qf_targets ${_target})
  list(APPEND _qf_folders ${_folder})
  list(PREPEND _qf_libs -l${_target})
endforeach()
list(REMOVE_DUPLICATES _qf_folders)

# qf::components: every layer at once.
add_library(qf_components INTERFACE)
set_target_properties(qf_components PROPERTIES EXPORT_NAME components)
target_link_libraries(qf_components INTERFACE ${_qf_targets})
# `cmake --build <build> --target qf_libraries` builds what `cmake --install` installs, and no more.
add_custom_target(qf_libraries)
add_dependencies(qf_libraries ${_qf_targets})

# The public headers, by folder; the list also feeds the API reference (docs/) and the test that
# compiles every installed header.
set(QF_PUBLIC_HEADERS)
foreach(_folder ${_qf_folders})
  if(DEFINED QF_PUBLIC_HEADERS_${_folder})
    list(TRANSFORM QF_PUBLIC_HEADERS_${_folder} PREPEND ${_folder}/ OUTPUT_VARIABLE _headers)
  else()
    file(GLOB _headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${_folder}/*.h)
    list(FILTER _headers EXCLUDE REGEX "_p\\.h$")
  endif()
  list(APPEND QF_PUBLIC_HEADERS ${_headers})
  list(TRANSFORM _headers PREPEND ${CMAKE_SOURCE_DIR}/)
  install(FILES ${_headers} DESTINATION ${QF_INSTALL_INCLUDEDIR}/${_folder} COMPONENT Development)
endforeach()

# A shared library exports the public API only, and is complete: it names every library it
# needs. The tests, benchmarks and fuzz targets reach into the internals, which only the static
# libraries let them.
if(BUILD_SHARED_LIBS)
  if(QF_BUILD_TESTS OR QF_BUILD_BENCH OR (QF_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    message(FATAL_ERROR "The tests, benchmarks and fuzz targets need the static libraries; with "
                        "BUILD_SHARED_LIBS=ON add -DQF_BUILD_TESTS=OFF -DQF_BUILD_BENCH=OFF -DQF_BUILD_FUZZ=OFF")
  endif()
  include(${CMAKE_SOURCE_DIR}/cmake/QfExports.cmake)
  set(_qf_exports ${CMAKE_BINARY_DIR}/package/exports.map)
  qf_write_version_script(${_qf_exports} ${QF_PUBLIC_HEADERS})
  foreach(_target ${_qf_targets})
    target_link_options(${_target} PRIVATE "LINKER:--version-script=${_qf_exports}")
    if(NOT QF_SANITIZE)  # the sanitizers' runtime is linked into the program, not the library
      target_link_options(${_target} PRIVATE "LINKER:--no-undefined")
    endif()
    set_property(TARGET ${_target} APPEND PROPERTY LINK_DEPENDS ${_qf_exports})
  endforeach()
endif()

install(TARGETS ${_qf_targets} qf_components
  EXPORT ${QF_PACKAGE_NAME}Targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  INCLUDES DESTINATION ${QF_INSTALL_INCLUDEDIR})
install(EXPORT ${QF_PACKAGE_NAME}Targets NAMESPACE ${QF_PACKAGE_NAMESPACE}
  DESTINATION ${QF_INSTALL_CMAKEDIR} COMPONENT Development)

# The package config tells a program built with static libraries where the catalogues are.
if(BUILD_SHARED_LIBS)
  set(QF_SHARED TRUE)
else()
  set(QF_SHARED FALSE)
endif()
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/PackageConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/${QF_PACKAGE_NAME}Config.cmake
  INSTALL_DESTINATION ${QF_INSTALL_CMAKEDIR})
# 0.x: a newer minor version may change the interface (and has another soname).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/${QF_PACKAGE_NAME}ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/${QF_PACKAGE_NAME}Config.cmake
              ${CMAKE_BINARY_DIR}/package/${QF_PACKAGE_NAME}ConfigVersion.cmake
  DESTINATION ${QF_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config: the prefix is found from the file's own place, so the file holds for any --prefix.
# A static library needs its dependencies on the link line, a shared one only at its own link.
# They are listed by their link flags, not as required modules: a required module's Cflags
# (Qt's include folders and defines, libpq's folder) would reach every compile of the program,
# and the public headers need none of them.
set(_qf_pc_up ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
string(REGEX REPLACE "[^/]+" ".." _qf_pc_up ${_qf_pc_up})
set(QF_PC_PREFIX "\${pcfiledir}/${_qf_pc_up}")
list(JOIN _qf_libs " " QF_PC_LIBS)
execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --libs Qt6Widgets Qt6DBus sqlite3 libpq pxlib
  OUTPUT_VARIABLE QF_PC_DEPENDENCY_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
foreach(_qf_dl ${CMAKE_DL_LIBS})
  string(APPEND QF_PC_DEPENDENCY_LIBS " -l${_qf_dl}")
endforeach()
if(BUILD_SHARED_LIBS)
  set(QF_PC_LIBS_PRIVATE "Libs.private: ${QF_PC_DEPENDENCY_LIBS}")
else()
  string(APPEND QF_PC_LIBS " ${QF_PC_DEPENDENCY_LIBS}")
  set(QF_PC_LIBS_PRIVATE "")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/qfcomponents.pc.in ${CMAKE_BINARY_DIR}/package/${QF_PKGCONFIG_NAME}.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/${QF_PKGCONFIG_NAME}.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# The formats a program's files are written in, and the programmer's guide.
install(FILES ${CMAKE_SOURCE_DIR}/platform/recordengine/README.md
  DESTINATION ${QF_INSTALL_DOCDIR} RENAME record-engine-formats.md COMPONENT Development)
install(FILES ${CMAKE_SOURCE_DIR}/docs/using-the-components.md
  DESTINATION ${QF_INSTALL_DOCDIR} COMPONENT Development)
# The example the guide is taken from, beside it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/addressbook
  DESTINATION ${QF_INSTALL_DOCDIR}/examples COMPONENT Development)
