# gx_generate_calls(<folder> <Prefix>): generates the call-name list and, when the
# table has a factory directive, the call classes and the factory of one API family
# (with a play directive also the table-driven player actions, with host
# directives the host-table entry lists)
# from src/<folder>/calls.tbl into ${GX_GEN_DIR}/<folder>/ (the host-entry lists
# into ${GX_GEN_DIR}/gl/, beside the host tables), and adds the sources to
# GX_GENERATED_SOURCES.
include_guard(GLOBAL)

function(gx_generate_calls folder prefix)
  set(table ${PROJECT_SOURCE_DIR}/src/${folder}/calls.tbl)
  set(out ${GX_GEN_DIR}/${folder})
  set(outputs ${out}/${prefix}CallNames.h ${out}/${prefix}CallNames.cpp)
  # Whether the family has classes decides the outputs, so the table is read here
  # too and a change to it reconfigures.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} host_lines REGEX "^[ \t]*host[ \t]")
  if(host_lines)
    # The host tables live in the shared GL layer, and so do their entry lists.
    list(APPEND outputs ${GX_GEN_DIR}/gl/${prefix}HostEntries.h)
  endif()
  file(STRINGS ${table} factory_lines REGEX "^[ \t]*factory[ \t]")
  if(factory_lines)
    list(APPEND outputs
         ${out}/${prefix}Calls.h ${out}/${prefix}Calls.cpp
         ${out}/${prefix}CallFactory.h ${out}/${prefix}CallFactory.cpp
         ${out}/${prefix}CallTable.inc)
    file(STRINGS ${table} play_lines REGEX "^[ \t]*play[ \t]")
    if(play_lines)
      list(APPEND outputs ${out}/${prefix}CallArgs.h ${out}/${prefix}PlayActions.h ${out}/${prefix}PlayActions.cpp)
    endif()
  endif()
  # Rows that borrow the layout of another family's class ("as <folder> <class>")
  # are regenerated when that family's table changes.
  set(borrowed "")
  file(STRINGS ${table} as_lines REGEX "\\|[ \t]*as[ \t]+[A-Za-z0-9_]+[ \t]")
  foreach(line ${as_lines})
    string(REGEX REPLACE ".*\\|[ \t]*as[ \t]+([A-Za-z0-9_]+)[ \t].*" "\\1" from "${line}")
    list(APPEND borrowed ${PROJECT_SOURCE_DIR}/src/${from}/calls.tbl)
  endforeach()
  if(borrowed)
    list(REMOVE_DUPLICATES borrowed)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gencalls.py ${table}
            --out-dir ${out} --host-dir ${GX_GEN_DIR}/gl --folder ${folder} --prefix ${prefix}
    DEPENDS ${table} ${borrowed} ${PROJECT_SOURCE_DIR}/tools/gencalls.py
    COMMENT "Generating the ${prefix} call names and classes"
    VERBATIM)
  set(GX_GENERATED_SOURCES ${GX_GENERATED_SOURCES} ${outputs} PARENT_SCOPE)
endfunction()
