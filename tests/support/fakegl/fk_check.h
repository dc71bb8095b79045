/* The checking fake driver (fk_check.c), on with GX_FAKEGL_CHECK=1; the
 * generated entry points call it before their usual behaviour. */
#pragma once

#include "fk_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { FKC_BUFFERS, FKC_TEXTURES, FKC_FRAMEBUFFERS, FKC_RENDERBUFFERS, FKC_VERTEXARRAYS, FKC_KINDS };

FK_HIDDEN int fk_checking(void);
/* Prints the finding and aborts. */
FK_HIDDEN void fkc_finding(const char* fmt, ...) __attribute__((format(printf, 1, 2), noreturn));
/* Reads n bytes at p: a block too short shows under the address sanitizer. */
FK_HIDDEN void fkc_read(const char* fn, const void* p, long long n);

FK_HIDDEN void fkc_gen(int kind, int n, const unsigned* names);
FK_HIDDEN void fkc_bind(int kind, const char* fn, unsigned target, unsigned name);
FK_HIDDEN void fkc_delete_buffers(int n, const unsigned* names);
FK_HIDDEN void fkc_buffer_data(unsigned target, long long size, const void* data);
FK_HIDDEN void fkc_buffer_sub_data(unsigned target, long long offset, long long size, const void* data);
FK_HIDDEN void fkc_contents_unknown(unsigned target);
FK_HIDDEN void fkc_attrib_pointer(unsigned index, int size, unsigned type, int normalized, int stride,
                                  const void* pointer);
FK_HIDDEN void fkc_attrib_enable(unsigned index, int on);
FK_HIDDEN void fkc_attrib_divisor(unsigned index, unsigned divisor);
FK_HIDDEN void fkc_bind_vertex_array(const char* fn, unsigned name);
FK_HIDDEN void fkc_delete_vertex_arrays(int n, const unsigned* names);
FK_HIDDEN void fkc_draw_arrays(const char* fn, int first, int count, int instances);
FK_HIDDEN void fkc_draw_elements(const char* fn, int count, unsigned type, const void* indices, int instances);
FK_HIDDEN void fkc_pixel_store(unsigned pname, int param);
/* Sizes (or offset + size) of an image of the target against the advertised
 * limits; renderbuffer storage with target 0x8D41. */
FK_HIDDEN void fkc_image_size(const char* fn, unsigned target, long long width, long long height, long long depth);
FK_HIDDEN void fkc_tex_image(const char* fn, unsigned format, unsigned type, int width, int height,
                             const void* pixels);

/* Queries answered from the kept state: 1 when answered. */
FK_HIDDEN int fkc_get_integerv(unsigned pname, int* data);
FK_HIDDEN int fkc_get_vertex_attribiv(unsigned index, unsigned pname, int* params);
FK_HIDDEN int fkc_get_vertex_attrib_pointerv(unsigned index, void** pointer);
FK_HIDDEN int fkc_get_buffer_parameteriv(unsigned target, unsigned pname, int* params);

/* The ES1 client-state arrays. */
FK_HIDDEN void fkc_es1_client_state(unsigned cap, int on);
FK_HIDDEN void fkc_es1_client_active(unsigned texture);
FK_HIDDEN void fkc_es1_pointer(int kind, int size, unsigned type, int stride, const void* pointer);
FK_HIDDEN int fkc_es1_is_enabled(unsigned cap, int* enabled);
FK_HIDDEN int fkc_es1_get_pointerv(unsigned pname, void** pointer);

FK_HIDDEN void fkc_sources(int count, const char* const* strings, const int* lengths);

FK_HIDDEN void fkc_reset(void);

#ifdef __cplusplus
}
#endif
