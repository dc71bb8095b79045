# gx_generate_calls(<folder> <Prefix>): generates the call classes, the factory and
# the call-name list of one API family from src/<folder>/calls.tbl into
# ${GX_GEN_DIR}/<folder>/, and adds the sources to GX_GENERATED_SOURCES.
include_guard(GLOBAL)

function(gx_generate_calls folder prefix)
  set(table ${PROJECT_SOURCE_DIR}/src/${folder}/calls.tbl)
  set(out ${GX_GEN_DIR}/${folder})
  set(outputs
      ${out}/${prefix}Calls.h ${out}/${prefix}Calls.cpp
      ${out}/${prefix}CallFactory.h ${out}/${prefix}CallFactory.cpp
      ${out}/${prefix}CallTable.inc)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gencalls.py ${table}
            --out-dir ${out} --folder ${folder} --prefix ${prefix}
    DEPENDS ${table} ${PROJECT_SOURCE_DIR}/tools/gencalls.py
    COMMENT "Generating the ${prefix} call classes"
    VERBATIM)
  set(GX_GENERATED_SOURCES ${GX_GENERATED_SOURCES} ${outputs} PARENT_SCOPE)
endfunction()
