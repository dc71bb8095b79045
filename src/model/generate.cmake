# GL enum name table: the checked-in name list with values from the Khronos headers.
set(GX_KHRONOS_INCLUDE_DIR "/usr/include" CACHE PATH "Directory holding the GLES, GLES2 and GLES3 headers")
file(GLOB GX_KHRONOS_HEADERS
     ${GX_KHRONOS_INCLUDE_DIR}/GLES/*.h ${GX_KHRONOS_INCLUDE_DIR}/GLES2/*.h ${GX_KHRONOS_INCLUDE_DIR}/GLES3/*.h)
if(NOT GX_KHRONOS_HEADERS)
  message(FATAL_ERROR "No Khronos GLES headers under ${GX_KHRONOS_INCLUDE_DIR} (install libgles-dev)")
endif()

set(GX_GL_ENUM_TOOL ${PROJECT_SOURCE_DIR}/tools/gen_gl_enum_names.py)
set(GX_GL_ENUM_LIST ${PROJECT_SOURCE_DIR}/tools/gl_enum_names.txt)
set(GX_GL_ENUM_CPP ${GX_GEN_DIR}/model/GlEnumNameTable.cpp)
add_custom_command(
  OUTPUT ${GX_GL_ENUM_CPP}
  COMMAND ${Python3_EXECUTABLE} ${GX_GL_ENUM_TOOL}
          --names ${GX_GL_ENUM_LIST} --include-dir ${GX_KHRONOS_INCLUDE_DIR} --output ${GX_GL_ENUM_CPP}
  DEPENDS ${GX_GL_ENUM_TOOL} ${GX_GL_ENUM_LIST} ${GX_KHRONOS_HEADERS}
  COMMENT "Generating the GL enum name table"
  VERBATIM)
list(APPEND GX_GENERATED_SOURCES ${GX_GL_ENUM_CPP})
