/* Runtime shared by the generated fake EGL/GLES libraries: the call log, the
 * script of return values and the default behaviours. Everything here is
 * hidden; only the generated entry points are exported. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#define FK_EXPORT __attribute__((visibility("default")))
#define FK_HIDDEN __attribute__((visibility("hidden")))

#ifdef __cplusplus
extern "C" {
#endif

/* One log line under construction: "name(arg, arg, ...)". */
typedef struct fk_line {
    char* buf;
    size_t len;
    size_t cap;
    int nargs;
    char small[256];
} fk_line;

FK_HIDDEN void fk_begin(fk_line* L, const char* name);
FK_HIDDEN void fk_end(fk_line* L); /* appends ")\n" and writes the line to GX_FAKEGL_LOG */
FK_HIDDEN void fk_hex(fk_line* L, unsigned long long v);   /* 0x%04x */
FK_HIDDEN void fk_sint(fk_line* L, long long v);           /* %lld */
FK_HIDDEN void fk_uint(fk_line* L, unsigned long long v);  /* %llu */
FK_HIDDEN void fk_float(fk_line* L, double v);             /* %g */
FK_HIDDEN void fk_ptr(fk_line* L, unsigned long long v);   /* 0x%llx or NULL */
FK_HIDDEN void fk_str(fk_line* L, const char* s);          /* "escaped" or NULL */
FK_HIDDEN void fk_attribs(fk_line* L, const int* list);    /* {0x3024, 8, 0x3038} or NULL */
FK_HIDDEN void fk_attribs_l(fk_line* L, const intptr_t* list);
FK_HIDDEN void fk_sources(fk_line* L, int count, const char* const* strings, const int* lengths);

/* Script (GX_FAKEGL_SCRIPT). Keys are looked up with their last dotted part
 * normalised: an enum name or a number becomes 0x%04x. */
FK_HIDDEN void fk_script_load(void);
/* Next value of a sequence (the last repeats); 0 when the key is absent. */
FK_HIDDEN int fk_next_int(const char* key, long long* out);
FK_HIDDEN int fk_next_float(const char* key, double* out);
/* First value, not consumed. */
FK_HIDDEN int fk_static_int(const char* key, long long* out);
/* The whole value text, or NULL when the key is absent. */
FK_HIDDEN const char* fk_string(const char* key);
/* Builds "prefix.0x%04x" into buf. */
FK_HIDDEN const char* fk_key_enum(char* buf, size_t size, const char* prefix, unsigned long long value);

/* Generic results. */
FK_HIDDEN long long fk_ret_int(const char* fn, long long def);
FK_HIDDEN double fk_ret_float(const char* fn, double def);
FK_HIDDEN unsigned long long fk_ret_handle(const char* fn, int kind);
FK_HIDDEN unsigned long long fk_new_handle(int kind);  /* kind << 16 | n, n from 1 */
FK_HIDDEN long long fk_counter(const char* name, long long first);

/* GLES behaviours. */
FK_HIDDEN void fk_gen_names(const char* fn, int n, unsigned* names);
FK_HIDDEN unsigned fk_create_object(const char* fn);
FK_HIDDEN int fk_location(const char* fn, const char* name);
FK_HIDDEN void fk_get_objiv(const char* fn, unsigned pname, int* params, const char* logKey);
FK_HIDDEN void fk_info_log(const char* fn, int bufSize, int* length, char* out);
FK_HIDDEN void fk_get_state(const char* fn, unsigned pname, void* data, char kind);
/* What glGetIntegerv answers for pname first (the script's value, else the default). */
FK_HIDDEN long long fk_advertised(unsigned pname);
/* glViewport remembers its values; glGetIntegerv(GL_VIEWPORT) answers them. */
FK_HIDDEN void fk_set_viewport(int x, int y, int width, int height);
FK_HIDDEN const char* fk_gl_string(unsigned name);
FK_HIDDEN const char* fk_gl_stringi(unsigned name, unsigned index);
FK_HIDDEN void* fk_map_range(const char* fn, long long length);

/* Generated enum-name table (fk_enums.c), sorted by name. */
typedef struct fk_enum_entry {
    const char* name;
    long long value;
} fk_enum_entry;
extern FK_HIDDEN const fk_enum_entry fk_enum_table[];
extern FK_HIDDEN const int fk_enum_count;
FK_HIDDEN int fk_enum_lookup(const char* name, long long* value);

/* Per-library state reset (counters, handles, script) hooked by fk_egl.c. */
FK_HIDDEN void fk_egl_reset(void);

#ifdef __cplusplus
}
#endif
