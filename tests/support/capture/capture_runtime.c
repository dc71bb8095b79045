/*
 * Saves the image about to be swapped as a numbered PAM file, using the real EGL library opened on
 * first need. When GX_CAPTURE_OUT is set, cap_before_swap checks the surface, loads the GL
 * functions through the real eglGetProcAddress, and puts the pixel-pack and framebuffer state into
 * a known form. It reads the pixels, restores that state and only then writes the file. The handle
 * of the real library and the frame counter persist between calls.
 */
#define _GNU_SOURCE
#include "capture_runtime.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef CAP_REAL_EGL
#define CAP_REAL_EGL "/usr/lib/x86_64-linux-gnu/libEGL.so.1"
#endif

static void* g_real;

void* cap_real_symbol(const char* name)
{
    /* By absolute path: by name this library would find itself. */
    if (!g_real) {
        /* RTLD_LOCAL keeps the real library's symbols out of the global scope, where they could
           mix with the names this library exports. */
        g_real = dlopen(CAP_REAL_EGL, RTLD_NOW | RTLD_LOCAL);
        if (!g_real) {
            fprintf(stderr, "gx-capture: cannot open %s: %s\n", CAP_REAL_EGL, dlerror());
            abort();
        }
    }
    void* sym = dlsym(g_real, name);
    /* Aborting here means callers can use the result without a null check. */
    if (!sym) {
        fprintf(stderr, "gx-capture: %s has no %s\n", CAP_REAL_EGL, name);
        abort();
    }
    return sym;
}

__eglMustCastToProperFunctionPointerType cap_own_symbol(const char* name)
{
    if (!name)
        return NULL;
    /* The table is searched linearly by exact name; an unknown name gives NULL, so the caller can
       tell that there is no forwarder. */
    for (int i = 0; i < cap_entry_count; ++i)
        if (strcmp(cap_entries[i].name, name) == 0)
            return cap_entries[i].fn;
    return NULL;
}

/* GL entry points and enums used to read the frame; declared here so that the
 * library needs no GL headers and links no GL library. */
typedef void (*fp_glReadPixels)(int, int, int, int, unsigned, unsigned, void*);
typedef void (*fp_glGetIntegerv)(unsigned, int*);
typedef void (*fp_glPixelStorei)(unsigned, int);
typedef void (*fp_glBindFramebuffer)(unsigned, unsigned);
typedef void (*fp_glBindBuffer)(unsigned, unsigned);
typedef const unsigned char* (*fp_glGetString)(unsigned);

enum {
    CAP_GL_RGBA = 0x1908,
    CAP_GL_UNSIGNED_BYTE = 0x1401,
    CAP_GL_VERSION = 0x1F02,
    CAP_GL_PACK_ROW_LENGTH = 0x0D02,
    CAP_GL_PACK_SKIP_ROWS = 0x0D03,
    CAP_GL_PACK_SKIP_PIXELS = 0x0D04,
    CAP_GL_PACK_ALIGNMENT = 0x0D05,
    CAP_GL_FRAMEBUFFER = 0x8D40,
    CAP_GL_FRAMEBUFFER_BINDING = 0x8CA6,
    CAP_GL_READ_FRAMEBUFFER = 0x8CA8,
    CAP_GL_READ_FRAMEBUFFER_BINDING = 0x8CAA,
    CAP_GL_PIXEL_PACK_BUFFER = 0x88EB,
    CAP_GL_PIXEL_PACK_BUFFER_BINDING = 0x88ED,
};

typedef struct cap_gl {
    fp_glReadPixels readPixels;
    fp_glGetIntegerv getIntegerv;
    fp_glPixelStorei pixelStorei;
    fp_glBindFramebuffer bindFramebuffer;
    fp_glBindBuffer bindBuffer;
    fp_glGetString getString;
} cap_gl;

/* Fills the table and returns nonzero when the four required functions exist. The two bind
   functions may be null, so each use of them is guarded. */
static int cap_load_gl(cap_gl* gl)
{
    typedef __eglMustCastToProperFunctionPointerType (*fp_gpa)(const char*);
    fp_gpa gpa = (fp_gpa)cap_real_symbol("eglGetProcAddress");
    gl->readPixels = (fp_glReadPixels)gpa("glReadPixels");
    gl->getIntegerv = (fp_glGetIntegerv)gpa("glGetIntegerv");
    gl->pixelStorei = (fp_glPixelStorei)gpa("glPixelStorei");
    gl->bindFramebuffer = (fp_glBindFramebuffer)gpa("glBindFramebuffer");
    gl->bindBuffer = (fp_glBindBuffer)gpa("glBindBuffer");
    gl->getString = (fp_glGetString)gpa("glGetString");
    return gl->readPixels && gl->getIntegerv && gl->pixelStorei && gl->getString;
}

/* Major version of the current context from GL_VERSION ("OpenGL ES 3.2 ...",
 * "OpenGL ES-CM 1.1 ..."). Only calls valid on every ES version are made, so
 * capturing never raises a GL error the player would then read. */
static int cap_gl_major(const cap_gl* gl)
{
    const char* v = (const char*)gl->getString(CAP_GL_VERSION);
    /* Falling back to 1 makes the caller touch the least state. */
    if (!v)
        return 1;
    const char* p = strstr(v, "OpenGL ES");
    /* Skips the 9 characters of "OpenGL ES", then anything up to the first digit: "OpenGL ES-CM
       1.1" passes over "-CM " and yields 1. Only one digit is read. */
    p = p ? p + 9 : v;
    while (*p && (*p < '0' || *p > '9'))
        ++p;
    return *p ? *p - '0' : 1;
}

/* Returns 1 once all n bytes are written, 0 on failure. write may take only part of the data, so
   the loop advances by what was accepted and retries after an interrupting signal. */
static int cap_write_all(int fd, const void* data, size_t n)
{
    const char* p = (const char*)data;
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return 0;
        p += w;
        n -= (size_t)w;
    }
    return 1;
}

/* Last number tried, shared by all surfaces; it is incremented before use, so the first name is
   frame_0001.pam. */
static unsigned g_frame;

/* PAM with RGBA tuples, top row first. A file that exists already is kept and
 * the next number taken, so two runs into one directory lose nothing. */
static void cap_write_frame(const char* dir, int w, int h, const unsigned char* bottomUp)
{
    char path[4200];
    int fd = -1;
    for (int tries = 0; tries < 100000 && fd < 0; ++tries) {
        snprintf(path, sizeof path, "%s/frame_%04u.pam", dir, ++g_frame);
        /* O_EXCL makes the existence check and the creation one step, so two processes cannot
           claim the same name. Only EEXIST moves on to the next number; another error, such as a
           missing directory, ends the search. */
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fprintf(stderr, "gx-capture: cannot create a frame file in %s\n", dir);
        return;
    }
    char header[160];
    int n = snprintf(header, sizeof header,
                     "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", w, h);
    int ok = cap_write_all(fd, header, (size_t)n);
    size_t row = (size_t)w * 4;
    /* GL returns the bottom row first while PAM starts at the top, so rows go out in reverse: with
       h = 2, row 1 and then row 0. */
    for (int y = h - 1; ok && y >= 0; --y)
        ok = cap_write_all(fd, bottomUp + (size_t)y * row, row);
    if (!ok)
        fprintf(stderr, "gx-capture: short write to %s\n", path);
    close(fd);
}

void cap_before_swap(EGLDisplay dpy, EGLSurface surface)
{
    const char* dir = getenv("GX_CAPTURE_OUT");
    if (!dir || !*dir)
        return;
    typedef EGLBoolean (*fp_query)(EGLDisplay, EGLSurface, EGLint, EGLint*);
    typedef EGLSurface (*fp_cur)(EGLint);
    fp_query query = (fp_query)cap_real_symbol("eglQuerySurface");
    fp_cur current = (fp_cur)cap_real_symbol("eglGetCurrentSurface");
    /* glReadPixels works on the current context, so the pixels of a surface that is not current
       cannot be fetched here. */
    if (current(EGL_DRAW) != surface) {
        fprintf(stderr, "gx-capture: swapped surface is not the current draw surface; frame not captured\n");
        return;
    }
    EGLint w = 0, h = 0;
    /* The upper bound also limits the buffer: 16384 x 16384 x 4 bytes is 1 GiB. */
    if (!query(dpy, surface, EGL_WIDTH, &w) || !query(dpy, surface, EGL_HEIGHT, &h) || w <= 0 || h <= 0 ||
        w > 16384 || h > 16384)
        return;
    cap_gl gl;
    if (!cap_load_gl(&gl))
        return;
    int major = cap_gl_major(&gl);

    /* These are GL's initial values, so a query that writes nothing leaves a sensible value to
       restore. */
    int align = 4, readFbo = 0, packBuffer = 0, rowLength = 0, skipRows = 0, skipPixels = 0;
    gl.getIntegerv(CAP_GL_PACK_ALIGNMENT, &align);
    /* RGBA rows are multiples of 4 bytes, so this alignment adds no padding and matches the row
       size cap_write_frame uses. */
    gl.pixelStorei(CAP_GL_PACK_ALIGNMENT, 4);
    /* ES 3 has a separate read framebuffer, pack buffers, and row length and skip settings; each
       would change what glReadPixels reads or where it puts it. */
    if (major >= 3) {
        gl.getIntegerv(CAP_GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        gl.getIntegerv(CAP_GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        gl.getIntegerv(CAP_GL_PACK_ROW_LENGTH, &rowLength);
        gl.getIntegerv(CAP_GL_PACK_SKIP_ROWS, &skipRows);
        gl.getIntegerv(CAP_GL_PACK_SKIP_PIXELS, &skipPixels);
        if (readFbo && gl.bindFramebuffer)
            gl.bindFramebuffer(CAP_GL_READ_FRAMEBUFFER, 0);
        /* With a pack buffer bound, glReadPixels would take the pointer as an offset into that
           buffer instead of client memory. */
        if (packBuffer && gl.bindBuffer)
            gl.bindBuffer(CAP_GL_PIXEL_PACK_BUFFER, 0);
        gl.pixelStorei(CAP_GL_PACK_ROW_LENGTH, 0);
        gl.pixelStorei(CAP_GL_PACK_SKIP_ROWS, 0);
        gl.pixelStorei(CAP_GL_PACK_SKIP_PIXELS, 0);
    } else if (major == 2) {
        /* ES 2 has a single framebuffer binding for drawing and reading, so that one is saved and
           switched. */
        gl.getIntegerv(CAP_GL_FRAMEBUFFER_BINDING, &readFbo);
        if (readFbo && gl.bindFramebuffer)
            gl.bindFramebuffer(CAP_GL_FRAMEBUFFER, 0);
    }

    /* Zeroed memory, so a failed read yields blank pixels rather than leftover heap contents. */
    unsigned char* pixels = (unsigned char*)calloc((size_t)w * (size_t)h, 4);
    if (pixels)
        gl.readPixels(0, 0, w, h, CAP_GL_RGBA, CAP_GL_UNSIGNED_BYTE, pixels);

    /* Restoring runs even when the allocation failed, because the state was already changed above.
       It must mirror the saving branches: a setting added there needs its counterpart here. */
    gl.pixelStorei(CAP_GL_PACK_ALIGNMENT, align);
    if (major >= 3) {
        if (readFbo && gl.bindFramebuffer)
            gl.bindFramebuffer(CAP_GL_READ_FRAMEBUFFER, (unsigned)readFbo);
        if (packBuffer && gl.bindBuffer)
            gl.bindBuffer(CAP_GL_PIXEL_PACK_BUFFER, (unsigned)packBuffer);
        gl.pixelStorei(CAP_GL_PACK_ROW_LENGTH, rowLength);
        gl.pixelStorei(CAP_GL_PACK_SKIP_ROWS, skipRows);
        gl.pixelStorei(CAP_GL_PACK_SKIP_PIXELS, skipPixels);
    } else if (major == 2 && readFbo && gl.bindFramebuffer) {
        gl.bindFramebuffer(CAP_GL_FRAMEBUFFER, (unsigned)readFbo);
    }

    /* File output waits until the GL state is back, so a write error cannot leave the player with
       altered state. */
    if (pixels) {
        cap_write_frame(dir, w, h, pixels);
        free(pixels);
    }
}
