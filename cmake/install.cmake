# Installation and the Debian package.
#
#   cmake --install build/release --prefix ~/.local
#
# installs the programs under bin/, the trajectory style sheet under
# share/tolvane/, the manual pages (compressed) under share/man/ (see man/),
# the README with its images, the licence (as copyright), the citation, the
# examples and the Snakemake workflow under share/doc/tolvane/, and, with
# -DTOLVANE_PYTHON=ON, the Python module (see python/). The engine library is not installed:
# its headers are internal and change from release to release; programs use
# the command-line tools or the Python module.
#
#   cd build/release && cpack -G DEB
#
# builds tolvane_<version>_<arch>.deb, which installs under /usr.
include(GNUInstallDirs)

install(TARGETS tolvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program tolvane-sweep tolvane-view)    # left out of a build without CLI11
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/traject.css DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CITATION.cff
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's images and the documents it links to, where its links look for them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN *.png PATTERN *.md)
# The licence, in Debian's machine-readable copyright format.
set(CPACK_PACKAGE_CONTACT "Tolvane maintainers <maintainers@tolvane.invalid>")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/workflow/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/workflow
        PATTERN test.sh EXCLUDE PATTERN test-slurm.sh EXCLUDE PATTERN tests EXCLUDE
        PATTERN __pycache__ EXCLUDE)

set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VENDOR "Tolvane maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "simulator of co-transcriptional RNA folding in transcription attenuation")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvane simulates how a bacterial leader RNA folds while it is transcribed and\
 translated, and estimates the probability of transcription termination at the\
 attenuator for a given concentration of the regulating amino acid.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)       # Depends from the linked libraries
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db, snakemake, python3-pandas, python3-matplotlib")
if(TOLVANE_PYTHON_DEPENDS)                   # the Python module is in the package
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TOLVANE_PYTHON_DEPENDS}")
  # Its byte-compiled files are made after installation and removed before
  # removal (py3compile and py3clean, from python3-minimal).
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
      ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
