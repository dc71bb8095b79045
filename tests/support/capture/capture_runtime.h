/* Runtime of the frame-capturing libEGL.so.1: the real library, the frame
 * writer run before each eglSwapBuffers, and the table of own entry points
 * that eglGetProcAddress hands out instead of the real ones. */
#pragma once

#include <EGL/egl.h>

#define CAP_EXPORT __attribute__((visibility("default")))
#define CAP_HIDDEN __attribute__((visibility("hidden")))

typedef struct cap_entry {
    const char* name;
    __eglMustCastToProperFunctionPointerType fn;
} cap_entry;

extern CAP_HIDDEN const cap_entry cap_entries[];
extern CAP_HIDDEN const int cap_entry_count;

/* The entry point of the real EGL; aborts with a message when missing. */
CAP_HIDDEN void* cap_real_symbol(const char* name);
/* This library's forwarder of an EGL 1.5 entry point, or NULL. */
CAP_HIDDEN __eglMustCastToProperFunctionPointerType cap_own_symbol(const char* name);
/* Writes the draw surface's pixels to GX_CAPTURE_OUT/frame_NNNN.pam. */
CAP_HIDDEN void cap_before_swap(EGLDisplay dpy, EGLSurface surface);
