# cmake/windows_msi_pack.cmake -- run by cpack after it has made the zip: the installer beside it.
#
# The install rules are staged once more with `cmake --install --strip`, as CPack stages them for
# the zip, and made into nubirateo-<version>-win64.msi by cmake/windows_msi.py, so the installer
# carries exactly what the zip carries. Runs with cpack's SOURCE_DATE_EPOCH
# (cmake/cpack_date.cmake): the same sources give the same bytes.
set(build ${CPACK_NUBIRATEO_BINARY_DIR})
set(stage ${build}/msi-stage)
set(msi ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi)
foreach(tool wixl msibuild)
  find_program(NUBIRATEO_${tool} ${tool})
  if(NOT NUBIRATEO_${tool})
    message(FATAL_ERROR "${tool} is needed to make ${msi} (scripts/install-deps.sh installs it)")
  endif()
endforeach()
file(REMOVE_RECURSE ${stage})
file(REMOVE ${msi})
execute_process(COMMAND ${CPACK_NUBIRATEO_CMAKE} --install ${build} --prefix ${stage} --strip
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${build} into ${stage} failed")
endif()
execute_process(COMMAND ${CPACK_NUBIRATEO_PYTHON} ${CPACK_NUBIRATEO_SOURCE_DIR}/cmake/windows_msi.py
                        ${stage} ${CPACK_NUBIRATEO_ICON} ${msi} ${CPACK_PACKAGE_VERSION}
                        ${CPACK_NUBIRATEO_UPGRADE_CODE} ${CPACK_NUBIRATEO_TITLE} ${CPACK_NUBIRATEO_PUBLISHER}
                        ${CPACK_NUBIRATEO_EXE}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${msi})
  message(FATAL_ERROR "cmake/windows_msi.py could not make ${msi}")
endif()
file(REMOVE_RECURSE ${stage})
message(STATUS "CPack: - package: ${msi} generated.")
