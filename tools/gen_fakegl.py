#!/usr/bin/env python3
"""Generates the C sources of the test-only driver libraries.

From the installed Khronos headers it emits:
  fake_egl.c, fake_egl_impl.h    every EGL entry point of egl.h and eglext.h
  fake_glesv2.c                  every entry point of GLES3/gl3.h and GLES2/gl2ext.h
  fake_glesv1.c                  every entry point of GLES/gl.h and GLES/glext.h
  fk_enums.c                     the EGL and GL enum names (for symbolic script values)
  capture_egl.c                  forwarders of the EGL 1.5 entry points of egl.h

Each fake entry point logs one line and then either returns a scripted or
default value or calls a hand-written behaviour of tests/support/fakegl.

Usage: gen_fakegl.py --include-dir /usr/include --out-dir DIR
"""

import argparse
import os
import re
import sys

PROTO_RE = re.compile(
    r'^\s*(?:GL_APICALL|GL_API|EGLAPI)\s+(?P<ret>.+?)\s*(?:GL_APIENTRY|EGLAPIENTRY)\s*'
    r'(?P<name>\w+)\s*\((?P<params>.*)\)\s*;')
DEFINE_RE = re.compile(
    r'^#define\s+(?P<name>(?:GL|EGL)_\w+)\s+(?:EGL_CAST\(\w+,\s*)?\(?(?P<value>-?(?:0x[0-9A-Fa-f]+|\d+))[uUlL]*\)?\)?\s*$')

HEX = {'GLenum', 'EGLenum', 'GLbitfield'}
SINT = {'GLint', 'GLsizei', 'GLbyte', 'GLshort', 'GLfixed', 'GLclampx', 'GLintptr', 'GLsizeiptr',
        'EGLint', 'GLint64', 'GLint64EXT', 'EGLAttrib', 'EGLAttribKHR', 'EGLNativeFileDescriptorKHR',
        'EGLnsecsANDROID', 'int', 'EGLsizeiANDROID'}
UINT = {'GLuint', 'GLboolean', 'GLubyte', 'GLushort', 'EGLBoolean', 'GLuint64', 'GLuint64EXT',
        'EGLTime', 'EGLTimeKHR', 'EGLTimeNV', 'EGLuint64KHR', 'EGLuint64NV'}
FLOAT = {'GLfloat', 'GLclampf', 'GLdouble'}
# Opaque handles and function pointers: logged like pointers.
HANDLE_KIND = {
    'EGLDisplay': 1, 'EGLConfig': 2, 'EGLSurface': 3, 'EGLContext': 4,
    'EGLImage': 5, 'EGLImageKHR': 5, 'GLeglImageOES': 5,
    'EGLSync': 6, 'EGLSyncKHR': 6, 'EGLSyncNV': 6, 'GLsync': 6,
}
HANDLES = set(HANDLE_KIND) | {
    'EGLClientBuffer', 'GLeglClientBufferEXT', 'EGLStreamKHR', 'EGLDeviceEXT', 'EGLOutputLayerEXT',
    'EGLOutputPortEXT', 'EGLNativeDisplayType', 'EGLNativeWindowType', 'EGLNativePixmapType',
    'EGLLabelKHR', 'EGLObjectKHR', 'GLDEBUGPROC', 'GLDEBUGPROCKHR', 'EGLDEBUGPROCKHR',
    'EGLSetBlobFuncANDROID', 'EGLGetBlobFuncANDROID', '__eglMustCastToProperFunctionPointerType',
    'GLVULKANPROCNV', 'EGLFrameTokenANGLE'}

# Return values other than 0 (EGLBoolean results default to EGL_TRUE).
DEFAULT_RETURNS = {
    'eglGetError': '0x3000',                  # EGL_SUCCESS
    'eglQueryAPI': '0x30A0',                  # EGL_OPENGL_ES_API
    'eglClientWaitSync': '0x30F6',            # EGL_CONDITION_SATISFIED
    'eglClientWaitSyncKHR': '0x30F6',
    'eglClientWaitSyncNV': '0x30F6',
    'eglWaitSyncKHR': '1',
    'glCheckFramebufferStatus': '0x8CD5',     # GL_FRAMEBUFFER_COMPLETE
    'glCheckFramebufferStatusOES': '0x8CD5',
    'glClientWaitSync': '0x911A',             # GL_ALREADY_SIGNALED
    'glClientWaitSyncAPPLE': '0x911A',
    'glUnmapBuffer': '1',
    'glUnmapBufferOES': '1',
}

# EGL entry points whose behaviour is written by hand in fakegl/fk_egl.c.
EGL_SPECIAL = {
    'eglGetDisplay', 'eglGetPlatformDisplay', 'eglGetPlatformDisplayEXT', 'eglInitialize',
    'eglChooseConfig', 'eglGetConfigs', 'eglGetConfigAttrib', 'eglMakeCurrent',
    'eglGetCurrentContext', 'eglGetCurrentSurface', 'eglGetCurrentDisplay', 'eglQuerySurface',
    'eglQueryContext', 'eglQueryString', 'eglGetProcAddress',
}


class Param:
    def __init__(self, text):
        text = ' '.join(text.replace('*', ' * ').split())
        m = re.match(r'^(.*?)\s*(\w+)\s*(\[\s*\d*\s*\])?$', text)
        if not m:
            raise ValueError('cannot parse parameter: ' + text)
        self.type = m.group(1).replace(' *', '*').replace('* ', '*').strip()
        self.name = m.group(2)
        if m.group(3):
            self.type += '*'
        self.decl = text if not m.group(3) else '%s %s%s' % (m.group(1), m.group(2), m.group(3))

    @property
    def base(self):
        return self.type.replace('const', '').replace('*', '').strip()

    @property
    def is_pointer(self):
        return '*' in self.type


class Func:
    def __init__(self, ret, name, params):
        self.ret = ' '.join(ret.replace('*', ' * ').split()).replace(' *', '*').strip()
        self.name = name
        params = params.strip()
        self.params = [] if params in ('', 'void') else [Param(p) for p in split_params(params)]

    def c_params(self):
        return ', '.join(p.decl for p in self.params) if self.params else 'void'

    def c_args(self):
        return ', '.join(p.name for p in self.params)

    def c_ret(self):
        return self.ret.replace('*', ' *')


def split_params(text):
    return [p for p in (x.strip() for x in text.split(',')) if p]


def parse_protos(paths):
    funcs, seen = [], set()
    for path in paths:
        with open(path) as f:
            for line in f:
                m = PROTO_RE.match(line)
                if not m or m.group('name') in seen:
                    continue
                seen.add(m.group('name'))
                funcs.append(Func(m.group('ret'), m.group('name'), m.group('params')))
    return funcs


def parse_enums(paths):
    enums = {}
    for path in paths:
        with open(path) as f:
            for line in f:
                m = DEFINE_RE.match(line.strip())
                if m and m.group('name') not in enums:
                    enums[m.group('name')] = int(m.group('value'), 0)
    return enums


def log_stmt(func, p):
    """The statement that appends parameter p to the line L."""
    if func.name == 'glShaderSource' and p.name == 'string':
        return 'fk_sources(&L, (int)count, (const char *const *)string, (const int *)length);'
    if p.name == 'attrib_list' and p.base in ('EGLint',) and p.is_pointer:
        return 'fk_attribs(&L, (const int *)%s);' % p.name
    if p.name == 'attrib_list' and p.base in ('EGLAttrib', 'EGLAttribKHR') and p.is_pointer:
        return 'fk_attribs_l(&L, (const intptr_t *)%s);' % p.name
    if p.is_pointer:
        if p.type in ('const char*', 'const GLchar*') and p.name in ('name', 'procname'):
            return 'fk_str(&L, (const char *)%s);' % p.name
        return 'fk_ptr(&L, (unsigned long long)(uintptr_t)%s);' % p.name
    b = p.base
    if b in HEX:
        return 'fk_hex(&L, (unsigned long long)%s);' % p.name
    if b in SINT:
        return 'fk_sint(&L, (long long)%s);' % p.name
    if b in UINT:
        return 'fk_uint(&L, (unsigned long long)%s);' % p.name
    if b in FLOAT:
        return 'fk_float(&L, (double)%s);' % p.name
    if b in HANDLES or b.startswith('struct '):
        return 'fk_ptr(&L, (unsigned long long)(uintptr_t)%s);' % p.name
    raise ValueError('%s: unknown parameter type %r' % (func.name, p.type))


# The checking fake (fakegl/fk_check.c, GX_FAKEGL_CHECK=1): statements run
# before an entry point's usual behaviour (the generation hooks after it).
GEN_KINDS = {'glGenBuffers': 'FKC_BUFFERS', 'glGenTextures': 'FKC_TEXTURES',
             'glGenFramebuffers': 'FKC_FRAMEBUFFERS', 'glGenRenderbuffers': 'FKC_RENDERBUFFERS',
             'glGenVertexArrays': 'FKC_VERTEXARRAYS', 'glGenVertexArraysOES': 'FKC_VERTEXARRAYS'}
BIND_KINDS = {'glBindBuffer': ('FKC_BUFFERS', 'buffer'), 'glBindTexture': ('FKC_TEXTURES', 'texture'),
              'glBindFramebuffer': ('FKC_FRAMEBUFFERS', 'framebuffer'),
              'glBindRenderbuffer': ('FKC_RENDERBUFFERS', 'renderbuffer')}
CHECKS = {
    'glDeleteBuffers': 'fkc_delete_buffers((int)n, buffers);',
    'glBufferData': 'fkc_buffer_data((unsigned)target, (long long)size, data);',
    'glBufferSubData': 'fkc_buffer_sub_data((unsigned)target, (long long)offset, (long long)size, data);',
    'glVertexAttribPointer': 'fkc_attrib_pointer(index, size, (unsigned)type, normalized, stride, pointer);',
    'glEnableVertexAttribArray': 'fkc_attrib_enable(index, 1);',
    'glDisableVertexAttribArray': 'fkc_attrib_enable(index, 0);',
    'glDrawArrays': 'fkc_draw_arrays("glDrawArrays", first, count, 1);',
    'glDrawElements': 'fkc_draw_elements("glDrawElements", count, (unsigned)type, indices, 1);',
    'glDrawArraysInstanced': 'fkc_draw_arrays("glDrawArraysInstanced", first, count, instancecount);',
    'glDrawElementsInstanced':
        'fkc_draw_elements("glDrawElementsInstanced", count, (unsigned)type, indices, instancecount);',
    'glDrawRangeElements': 'fkc_draw_elements("glDrawRangeElements", count, (unsigned)type, indices, 1);',
    'glVertexAttribIPointer': 'fkc_attrib_pointer(index, size, (unsigned)type, 0, stride, pointer);',
    'glVertexAttribDivisor': 'fkc_attrib_divisor(index, divisor);',
    'glBindVertexArray': 'fkc_bind_vertex_array("glBindVertexArray", array);',
    'glBindVertexArrayOES': 'fkc_bind_vertex_array("glBindVertexArrayOES", array);',
    'glDeleteVertexArrays': 'fkc_delete_vertex_arrays((int)n, arrays);',
    'glDeleteVertexArraysOES': 'fkc_delete_vertex_arrays((int)n, arrays);',
    'glPixelStorei': 'fkc_pixel_store((unsigned)pname, param);',
    'glTexImage2D': 'fkc_image_size("glTexImage2D", (unsigned)target, width, height, 1); '
                    'fkc_tex_image("glTexImage2D", (unsigned)format, (unsigned)type, width, height, pixels);',
    'glTexSubImage2D': 'fkc_image_size("glTexSubImage2D", (unsigned)target, (long long)xoffset + width, '
                       '(long long)yoffset + height, 1); '
                       'fkc_tex_image("glTexSubImage2D", (unsigned)format, (unsigned)type, width, height, pixels);',
    'glCompressedTexImage2D': 'fkc_image_size("glCompressedTexImage2D", (unsigned)target, width, height, 1); '
                              'fkc_read("glCompressedTexImage2D", data, imageSize);',
    'glCompressedTexSubImage2D': 'fkc_image_size("glCompressedTexSubImage2D", (unsigned)target, '
                                 '(long long)xoffset + width, (long long)yoffset + height, 1); '
                                 'fkc_read("glCompressedTexSubImage2D", data, imageSize);',
    'glCopyTexImage2D': 'fkc_image_size("glCopyTexImage2D", (unsigned)target, width, height, 1);',
    'glCopyTexSubImage2D': 'fkc_image_size("glCopyTexSubImage2D", (unsigned)target, (long long)xoffset + width, '
                           '(long long)yoffset + height, 1);',
    'glRenderbufferStorage': 'fkc_image_size("glRenderbufferStorage", 0x8D41, width, height, 1);',
    'glRenderbufferStorageOES': 'fkc_image_size("glRenderbufferStorageOES", 0x8D41, width, height, 1);',
    'glRenderbufferStorageMultisample':
        'fkc_image_size("glRenderbufferStorageMultisample", 0x8D41, width, height, 1);',
    'glTexStorage2D': 'fkc_image_size("glTexStorage2D", (unsigned)target, width, height, 1);',
    'glTexStorage3D': 'fkc_image_size("glTexStorage3D", (unsigned)target, width, height, depth);',
    'glCopyTexSubImage3D': 'fkc_image_size("glCopyTexSubImage3D", (unsigned)target, (long long)xoffset + width, '
                           '(long long)yoffset + height, (long long)zoffset + 1);',
    'glShaderSource': 'fkc_sources(count, string, length);',
    'glGetIntegerv': 'if (fkc_get_integerv((unsigned)pname, data)) return;',
    'glGetVertexAttribiv': 'if (fkc_get_vertex_attribiv(index, (unsigned)pname, params)) return;',
    'glGetVertexAttribPointerv': 'if (fkc_get_vertex_attrib_pointerv(index, pointer)) return;',
    'glGetBufferParameteriv': 'if (fkc_get_buffer_parameteriv((unsigned)target, (unsigned)pname, params)) return;',
}
for _name, _kind in (('glColorPointer', 0), ('glVertexPointer', 2), ('glTexCoordPointer', 6),
                     ('glMatrixIndexPointerOES', 4), ('glWeightPointerOES', 5)):
    CHECKS[_name] = 'fkc_es1_pointer(%d, size, (unsigned)type, stride, pointer);' % _kind
CHECKS['glNormalPointer'] = 'fkc_es1_pointer(1, 3, (unsigned)type, stride, pointer);'
CHECKS['glPointSizePointerOES'] = 'fkc_es1_pointer(3, 1, (unsigned)type, stride, pointer);'
CHECKS['glEnableClientState'] = 'fkc_es1_client_state((unsigned)array, 1);'
CHECKS['glDisableClientState'] = 'fkc_es1_client_state((unsigned)array, 0);'
CHECKS['glClientActiveTexture'] = 'fkc_es1_client_active((unsigned)texture);'
CHECKS['glIsEnabled'] = 'int on = 0; if (fkc_es1_is_enabled((unsigned)cap, &on)) return (GLboolean)on;'
CHECKS['glGetPointerv'] = 'if (fkc_es1_get_pointerv((unsigned)pname, params)) return;'
CHECKS.update({
    'glMapBufferRange': 'fkc_contents_unknown((unsigned)target);',
    'glMapBufferRangeEXT': 'fkc_contents_unknown((unsigned)target);',
    'glMapBufferOES': 'fkc_contents_unknown((unsigned)target);',
    'glCopyBufferSubData': 'fkc_contents_unknown((unsigned)writeTarget);',
    'glTexImage3D': 'fkc_image_size("glTexImage3D", (unsigned)target, width, height, depth); '
                    'fkc_tex_image("glTexImage3D", (unsigned)format, (unsigned)type, width, height * depth, pixels);',
    'glTexSubImage3D':
        'fkc_image_size("glTexSubImage3D", (unsigned)target, (long long)xoffset + width, (long long)yoffset + height, '
        '(long long)zoffset + depth); '
        'fkc_tex_image("glTexSubImage3D", (unsigned)format, (unsigned)type, width, height * depth, pixels);',
    'glCompressedTexImage3D': 'fkc_image_size("glCompressedTexImage3D", (unsigned)target, width, height, depth); '
                              'fkc_read("glCompressedTexImage3D", data, imageSize);',
    'glCompressedTexSubImage3D':
        'fkc_image_size("glCompressedTexSubImage3D", (unsigned)target, (long long)xoffset + width, '
        '(long long)yoffset + height, (long long)zoffset + depth); '
        'fkc_read("glCompressedTexSubImage3D", data, imageSize);',
    'glDrawBuffers': 'fkc_read("glDrawBuffers", bufs, (long long)n * 4);',
    'glInvalidateFramebuffer': 'fkc_read("glInvalidateFramebuffer", attachments, (long long)numAttachments * 4);',
    'glInvalidateSubFramebuffer':
        'fkc_read("glInvalidateSubFramebuffer", attachments, (long long)numAttachments * 4);',
    'glVertexAttribI4iv': 'fkc_read("glVertexAttribI4iv", v, 16);',
    'glVertexAttribI4uiv': 'fkc_read("glVertexAttribI4uiv", v, 16);',
})
for _t in ('fv', 'iv', 'uiv'):
    CHECKS['glClearBuffer' + _t] = ('fkc_read("glClearBuffer%s", value, (unsigned)buffer == 0x1800 ? 16 : 4);' % _t)
for _n in (1, 2, 3, 4):
    CHECKS['glUniform%duiv' % _n] = 'fkc_read("glUniform%duiv", value, (long long)count * %d * 4);' % (_n, _n)
for _name, _c in (('2x3', 6), ('3x2', 6), ('2x4', 8), ('4x2', 8), ('3x4', 12), ('4x3', 12)):
    CHECKS['glUniformMatrix%sfv' % _name] = ('fkc_read("glUniformMatrix%sfv", value, (long long)count * %d * 4);'
                                             % (_name, _c))
for _n in (1, 2, 3, 4):
    for _t in ('f', 'i'):
        CHECKS['glUniform%d%sv' % (_n, _t)] = 'fkc_read("glUniform%d%sv", value, (long long)count * %d * 4);' % (_n, _t, _n)
    CHECKS['glVertexAttrib%dfv' % _n] = 'fkc_read("glVertexAttrib%dfv", v, %d * 4);' % (_n, _n)
for _n, _c in ((2, 4), (3, 9), (4, 16)):
    CHECKS['glUniformMatrix%dfv' % _n] = 'fkc_read("glUniformMatrix%dfv", value, (long long)count * %d * 4);' % (_n, _c)


def gles_body(func):
    """Behaviour after logging for a GLES entry point, checks first."""
    n = func.name
    body = gles_plain_body(func)
    if n in GEN_KINDS:
        return body + ' if (fk_checking()) fkc_gen(%s, (int)n, %s);' % (GEN_KINDS[n], func.params[1].name)
    check = CHECKS.get(n)
    if n in BIND_KINDS:
        kind, name = BIND_KINDS[n]
        check = 'fkc_bind(%s, "%s", (unsigned)target, %s);' % (kind, n, name)
    if not check:
        return body
    return 'if (fk_checking()) { %s }\n    %s' % (check, body)


def gles_plain_body(func):
    """Behaviour after logging for a GLES entry point: a return statement or ''."""
    n = func.name
    q = '"%s"' % n
    if re.match(r'^glGen\w+$', n) and len(func.params) == 2 and func.params[1].type == 'GLuint*':
        return 'fk_gen_names(%s, (int)%s, %s);' % (q, func.params[0].name, func.params[1].name)
    if n in ('glCreateShader', 'glCreateProgram', 'glCreateShaderProgramvEXT'):
        return 'return (GLuint)fk_create_object(%s);' % q
    if n in ('glGetUniformLocation', 'glGetAttribLocation'):
        return 'return (GLint)fk_location(%s, (const char *)name);' % q
    if n in ('glGetShaderiv', 'glGetProgramiv'):
        log = 'glGetShaderInfoLog' if n == 'glGetShaderiv' else 'glGetProgramInfoLog'
        return 'fk_get_objiv(%s, (unsigned)pname, (int *)params, "%s");' % (q, log)
    if n in ('glGetShaderInfoLog', 'glGetProgramInfoLog'):
        return 'fk_info_log(%s, (int)bufSize, (int *)length, (char *)infoLog);' % q
    if n in ('glGetIntegerv', 'glGetFloatv', 'glGetBooleanv', 'glGetFixedv'):
        kind = {'glGetIntegerv': 'i', 'glGetFloatv': 'f', 'glGetBooleanv': 'b', 'glGetFixedv': 'x'}[n]
        return 'fk_get_state(%s, (unsigned)pname, (void *)%s, \'%s\');' % (q, func.params[1].name, kind)
    if n == 'glViewport':
        return 'fk_set_viewport((int)x, (int)y, (int)width, (int)height);'
    if n == 'glGetString':
        return 'return (const GLubyte *)fk_gl_string((unsigned)name);'
    if n == 'glGetStringi':
        return 'return (const GLubyte *)fk_gl_stringi((unsigned)name, (unsigned)index);'
    if n in ('glMapBufferRange', 'glMapBufferRangeEXT'):
        return 'return fk_map_range(%s, (long long)length);' % q
    return generic_return(func)


def generic_return(func):
    n, r = func.name, func.ret
    q = '"%s"' % n
    if r == 'void':
        return ''
    if r in HANDLE_KIND:
        return 'return (%s)(uintptr_t)fk_ret_handle(%s, %d);' % (func.c_ret(), q, HANDLE_KIND[r])
    if r in HANDLES or '*' in r:
        return 'return (%s)(uintptr_t)fk_ret_int(%s, 0);' % (func.c_ret(), q)
    if r == 'EGLBoolean':
        return 'return (EGLBoolean)fk_ret_int(%s, %s);' % (q, DEFAULT_RETURNS.get(n, '1'))
    if r in HEX or r in SINT or r in UINT:
        return 'return (%s)fk_ret_int(%s, %s);' % (r, q, DEFAULT_RETURNS.get(n, '0'))
    if r in FLOAT:
        return 'return (%s)fk_ret_float(%s, 0.0);' % (r, q)
    raise ValueError('%s: unknown return type %r' % (n, r))


def emit_fake(funcs, includes, body_of, omit=()):
    out = ['/* Generated by tools/gen_fakegl.py; do not edit. */',
           '#include <stdint.h>']
    out += ['#include %s' % (i if i.startswith('"') else '<%s>' % i) for i in includes]
    out += ['#include "fk_runtime.h"', '#include "fk_check.h"', '']
    for f in funcs:
        guard = f.name in omit
        if guard:
            out.append('#ifndef FK_OMIT_%s' % f.name.upper())
        out.append('FK_EXPORT %s %s(%s)' % (f.c_ret(), f.name, f.c_params()))
        out.append('{')
        out.append('    fk_line L;')
        out.append('    fk_begin(&L, "%s");' % f.name)
        for p in f.params:
            out.append('    ' + log_stmt(f, p))
        out.append('    fk_end(&L);')
        body = body_of(f)
        if body:
            out.append('    ' + body)
        out.append('}')
        if guard:
            out.append('#endif')
        out.append('')
    return '\n'.join(out) + '\n'


def egl_body(f):
    if f.name in EGL_SPECIAL:
        call = 'fk_impl_%s(%s);' % (f.name, f.c_args())
        return call if f.ret == 'void' else 'return ' + call
    return generic_return(f)


def emit_egl_impl_header(funcs):
    out = ['/* Generated by tools/gen_fakegl.py; do not edit. */',
           '/* Hand-written behaviours of the fake EGL (fakegl/fk_egl.c). */',
           '#pragma once', '#include <EGL/egl.h>', '#include <EGL/eglext.h>', '#include "fk_runtime.h"', '']
    for f in funcs:
        if f.name in EGL_SPECIAL:
            out.append('FK_HIDDEN %s fk_impl_%s(%s);' % (f.c_ret(), f.name, f.c_params()))
    return '\n'.join(out) + '\n'


def emit_enums(enums):
    out = ['/* Generated by tools/gen_fakegl.py; do not edit. */',
           '#include "fk_runtime.h"', '',
           'FK_HIDDEN const fk_enum_entry fk_enum_table[] = {']
    for name in sorted(enums):
        v = enums[name]
        lit = '(long long)0x%xULL' % v if v > 0x7FFFFFFFFFFFFFFF else '%dLL' % v
        out.append('    {"%s", %s},' % (name, lit))
    out.append('};')
    out.append('FK_HIDDEN const int fk_enum_count = %d;' % len(enums))
    return '\n'.join(out) + '\n'


def emit_capture(funcs):
    out = ['/* Generated by tools/gen_fakegl.py; do not edit. */',
           '#include <stdint.h>', '#include <EGL/egl.h>', '#include "capture_runtime.h"', '']
    for f in funcs:
        fp = 'fp_%s' % f.name
        out.append('typedef %s (*%s)(%s);' % (f.c_ret(), fp, f.c_params()))
        out.append('CAP_EXPORT %s %s(%s)' % (f.c_ret(), f.name, f.c_params()))
        out.append('{')
        out.append('    static %s real;' % fp)
        out.append('    if (!real) real = (%s)cap_real_symbol("%s");' % (fp, f.name))
        if f.name == 'eglSwapBuffers':
            out.append('    cap_before_swap(dpy, surface);')
        if f.name == 'eglGetProcAddress':
            out.append('    __eglMustCastToProperFunctionPointerType own = cap_own_symbol(procname);')
            out.append('    if (own) return own;')
        ret = '' if f.ret == 'void' else 'return '
        out.append('    %sreal(%s);' % (ret, f.c_args()))
        out.append('}')
        out.append('')
    out.append('CAP_HIDDEN const cap_entry cap_entries[] = {')
    for f in funcs:
        out.append('    {"%s", (__eglMustCastToProperFunctionPointerType)%s},' % (f.name, f.name))
    out.append('};')
    out.append('CAP_HIDDEN const int cap_entry_count = %d;' % len(funcs))
    return '\n'.join(out) + '\n'


def write(path, text):
    # Leave unchanged files alone so that a re-run does not rebuild the libraries.
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, 'w') as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--include-dir', default='/usr/include')
    ap.add_argument('--out-dir', required=True)
    a = ap.parse_args()
    inc = lambda *p: os.path.join(a.include_dir, *p)
    os.makedirs(a.out_dir, exist_ok=True)

    egl_core = parse_protos([inc('EGL', 'egl.h')])
    egl = parse_protos([inc('EGL', 'egl.h'), inc('EGL', 'eglext.h')])
    gles2 = parse_protos([inc('GLES3', 'gl3.h'), inc('GLES2', 'gl2.h'), inc('GLES2', 'gl2ext.h')])
    gles1 = parse_protos([inc('GLES', 'gl.h'), inc('GLES', 'glext.h')])
    enums = parse_enums([inc('EGL', 'egl.h'), inc('EGL', 'eglext.h'), inc('GLES3', 'gl3.h'),
                         inc('GLES2', 'gl2ext.h'), inc('GLES', 'gl.h'), inc('GLES', 'glext.h')])
    if len(egl_core) < 44 or len(gles2) < 250 or len(gles1) < 145:
        sys.exit('gen_fakegl: too few prototypes found under %s' % a.include_dir)

    out = lambda n: os.path.join(a.out_dir, n)
    write(out('fake_egl.c'), emit_fake(egl, ['EGL/egl.h', 'EGL/eglext.h', '"fake_egl_impl.h"'],
                                       egl_body))
    write(out('fake_egl_impl.h'), emit_egl_impl_header(egl))
    write(out('fake_glesv2.c'), emit_fake(gles2, ['GLES3/gl3.h', 'GLES2/gl2ext.h'],
                                          gles_body, omit={'glViewport', 'glTexStorage3D'}))
    write(out('fake_glesv1.c'), emit_fake(gles1, ['GLES/gl.h', 'GLES/glext.h'],
                                          gles_body, omit={'glLogicOp'}))
    write(out('fk_enums.c'), emit_enums(enums))
    write(out('capture_egl.c'), emit_capture(egl_core))


if __name__ == '__main__':
    main()
