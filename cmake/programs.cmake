# Builds one executable for every row of programs/table.def.  A row reads
#   PROGRAM(Name, form, settings, work)
# and the executable's entry is generated from programs/entry.cpp.in.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../programs/table.def TERVO_TABLE_ROWS REGEX "^PROGRAM\\(")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../programs/table.def)
set(TERVO_PROGRAMS "")
foreach(row IN LISTS TERVO_TABLE_ROWS)
  string(REGEX MATCH "^PROGRAM\\(([A-Za-z0-9_]+)" _m "${row}")
  set(name "${CMAKE_MATCH_1}")
  set(TERVO_PROGRAM_NAME "${name}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/../programs/entry.cpp.in
                 ${CMAKE_BINARY_DIR}/entries/${name}.cpp @ONLY)
  add_executable(${name} ${CMAKE_BINARY_DIR}/entries/${name}.cpp)
  target_link_libraries(${name} PRIVATE tervo)
  if(NOT TERVO_SANITIZE)
    # The entry itself needs nothing of the C++ runtime.
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE C)
    target_link_options(${name} PRIVATE -Wl,--as-needed)
  endif()
  target_compile_options(${name} PRIVATE ${TERVO_WARNINGS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${name} RUNTIME DESTINATION ${TERVO_PROGRAM_DIR})
  list(APPEND TERVO_PROGRAMS ${name})
endforeach()
list(LENGTH TERVO_PROGRAMS _n)
message(STATUS "tervo: ${_n} programs in the program table")
