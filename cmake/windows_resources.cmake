# The resources of a Windows program: its version resource, the application icon and its
# manifest (Vista to Windows 11, common controls 6, per-monitor DPI awareness, and the system's
# ANSI code page left as it is: the handheld's code page is that one, never UTF-8).
#   marvok_windows_resources(TARGET "What the program is")
function(marvok_windows_resources target description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(MARVOK_RC_DESCRIPTION "${description}")
  set(MARVOK_RC_FILE_NAME "${output_name}.exe")
  set(MARVOK_RC_NAME ${output_name})
  set(MARVOK_RC_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(MARVOK_RC_ICON "${PROJECT_SOURCE_DIR}/packaging/icons/icon.ico")
  set(dir ${PROJECT_BINARY_DIR}/resources/${target})
  set(MARVOK_RC_MANIFEST "${dir}/program.manifest")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
                 ${MARVOK_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/program.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/program.rc)
  set_source_files_properties(${dir}/program.rc PROPERTIES
                              OBJECT_DEPENDS "${MARVOK_RC_ICON};${MARVOK_RC_MANIFEST}")
endfunction()
