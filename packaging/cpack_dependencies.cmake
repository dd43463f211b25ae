# Read by cpack when it makes a package: adds the packages of the libraries opened with
# dlopen to Depends and Recommends, looked up in this machine's package database.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(kind DEPENDS RECOMMENDS)
    set(option "")
    if(kind STREQUAL "RECOMMENDS")
      set(option --optional)
    endif()
    execute_process(COMMAND bash ${CPACK_MP3_DLOPEN_SCRIPT} ${option} ${CPACK_MP3_DLOPEN_${kind}}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(found)
      string(APPEND CPACK_DEBIAN_PACKAGE_${kind} ", ${found}")
    endif()
  endforeach()
endif()
