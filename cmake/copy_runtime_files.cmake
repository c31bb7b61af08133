# Copies icons/ and resources/ beside the executable (folders that exist).
foreach(folder icons resources)
    if(EXISTS "${SOURCE_DIR}/${folder}")
        file(COPY "${SOURCE_DIR}/${folder}" DESTINATION "${BINARY_DIR}")
    endif()
endforeach()
