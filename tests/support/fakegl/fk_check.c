/* The checking fake driver (GX_FAKEGL_CHECK=1): the GLES libraries keep the
 * state a real driver would hold about names, buffers and vertex arrays,
 * answer the player's queries from it, read every byte a call hands them
 * through a pointer (so that the address sanitizer sees a read past a block,
 * and a recorded address faults), and stop the process with a finding on
 * what a real driver would be hurt by: a draw reading past a buffer, an index
 * range past the element buffer, a vertex walk with nothing to bound it, a
 * bind of a name never generated, a client array given an address the
 * process never handed out, an image over the limits the fake advertises,
 * instances that no per-instance array bounds. */
#include "fk_check.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    kMaxName = 1 << 20,      /* names above are not followed */
    kMaxKept = 16 << 20,     /* element-buffer bytes kept per buffer */
    kAttribs = 16,           /* ES2: generic attributes; ES1: the arrays below */
    kArraylessLimit = 1 << 24,
};

/* The ES1 arrays, in the attribute slots: colour, normal, vertex, point size,
 * matrix index, weight, then the texture coordinates of units 0 to 7. */
enum { kEs1Color, kEs1Normal, kEs1Vertex, kEs1PointSize, kEs1MatrixIndex, kEs1Weight, kEs1TexCoord0 };
typedef struct fkc_es1_kind {
    unsigned cap, size, type, stride, binding, pointer;
    int fixedSize; /* 0: set by the pointer call */
} fkc_es1_kind;
static const fkc_es1_kind kEs1Kinds[7] = {
    {0x8076, 0x8081, 0x8082, 0x8083, 0x8898, 0x8090, 0},
    {0x8075, 0, 0x807E, 0x807F, 0x8897, 0x808F, 3},
    {0x8074, 0x807A, 0x807B, 0x807C, 0x8896, 0x808E, 0},
    {0x8B9C, 0, 0x898A, 0x898B, 0x8B9F, 0x898C, 1},
    {0x8844, 0x8846, 0x8847, 0x8848, 0x8B9E, 0x8849, 0},
    {0x86AD, 0x86AB, 0x86A9, 0x86AA, 0x889E, 0x86AC, 0},
    {0x8078, 0x8088, 0x8089, 0x808A, 0x889A, 0x8092, 0},
};
static unsigned g_clientUnit; /* client-active texture unit */
static int fkc_es1_get(unsigned pname, int* data) __attribute__((unused));

typedef struct fkc_buffer {
    long long size; /* -1: never given a store */
    unsigned char* bytes; /* the store when at most kMaxKept, else NULL */
} fkc_buffer;

typedef struct fkc_attrib {
    int enabled;
    unsigned buffer;
    int size;
    unsigned type;
    int stride;
    int normalized;
    unsigned divisor;
    const void* pointer;
} fkc_attrib;

/* What a vertex-array object holds (object 0: the context's own). */
typedef struct fkc_vao {
    fkc_attrib attribs[16];
    unsigned elementBuffer;
} fkc_vao;

static int g_checking = -1;
static unsigned char* g_generated[FKC_KINDS]; /* one byte per name */
static unsigned g_generatedCap[FKC_KINDS];
static fkc_buffer* g_buffers;
static unsigned g_bufferCap;
static unsigned g_arrayBuffer;
static fkc_vao g_defaultVao;
static fkc_vao* g_vao = &g_defaultVao;
static fkc_vao** g_vaos;
static unsigned g_vaoCap;
#define g_attribs (g_vao->attribs)
#define g_elementBuffer (g_vao->elementBuffer)
static int g_unpackAlignment = 4;
static volatile unsigned g_sink;

int fk_checking(void)
{
    if (g_checking < 0) {
        const char* c = getenv("GX_FAKEGL_CHECK");
        g_checking = c && *c == '1';
    }
    return g_checking;
}

void fkc_finding(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    fputs("FAKE DRIVER FINDING: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    abort();
}

void fkc_read(const char* fn, const void* p, long long n)
{
    (void)fn;
    if (!p || n <= 0)
        return;
    const unsigned char* bytes = (const unsigned char*)p;
    unsigned sum = 0;
    for (long long i = 0; i < n; ++i)
        sum += bytes[i];
    g_sink += sum;
}

static void fkc_mark(int kind, unsigned name)
{
    if (name == 0 || name >= kMaxName)
        return;
    if (name >= g_generatedCap[kind]) {
        unsigned cap = g_generatedCap[kind] ? g_generatedCap[kind] : 64;
        while (cap <= name)
            cap *= 2;
        g_generated[kind] = (unsigned char*)realloc(g_generated[kind], cap);
        memset(g_generated[kind] + g_generatedCap[kind], 0, cap - g_generatedCap[kind]);
        g_generatedCap[kind] = cap;
    }
    g_generated[kind][name] = 1;
}

static int fkc_known(int kind, unsigned name)
{
    return name == 0 || name >= kMaxName || (name < g_generatedCap[kind] && g_generated[kind][name]);
}

void fkc_gen(int kind, int n, const unsigned* names)
{
    for (int i = 0; names && i < n; ++i)
        fkc_mark(kind, names[i]);
}

static fkc_buffer* fkc_buffer_of(unsigned name)
{
    if (name == 0 || name >= kMaxName)
        return NULL;
    if (name >= g_bufferCap) {
        unsigned cap = g_bufferCap ? g_bufferCap : 64;
        while (cap <= name)
            cap *= 2;
        g_buffers = (fkc_buffer*)realloc(g_buffers, sizeof(fkc_buffer) * cap);
        for (unsigned i = g_bufferCap; i < cap; ++i) {
            g_buffers[i].size = -1;
            g_buffers[i].bytes = NULL;
        }
        g_bufferCap = cap;
    }
    return &g_buffers[name];
}

static unsigned* fkc_binding(unsigned target)
{
    if (target == 0x8892) /* GL_ARRAY_BUFFER */
        return &g_arrayBuffer;
    if (target == 0x8893) /* GL_ELEMENT_ARRAY_BUFFER */
        return &g_elementBuffer;
    return NULL;
}

void fkc_bind(int kind, const char* fn, unsigned target, unsigned name)
{
    if (!fkc_known(kind, name))
        fkc_finding("%s: name %u was never generated", fn, name);
    if (kind == FKC_BUFFERS) {
        unsigned* binding = fkc_binding(target);
        if (binding)
            *binding = name;
    }
}

void fkc_delete_buffers(int n, const unsigned* names)
{
    for (int i = 0; names && i < n; ++i) {
        fkc_buffer* b = names[i] < g_bufferCap ? fkc_buffer_of(names[i]) : NULL;
        if (b) {
            free(b->bytes);
            b->bytes = NULL;
            b->size = -1;
        }
        if (names[i] == g_arrayBuffer)
            g_arrayBuffer = 0;
        if (names[i] == g_elementBuffer)
            g_elementBuffer = 0;
        for (int a = 0; a < kAttribs; ++a) {
            if (g_attribs[a].buffer == names[i])
                g_attribs[a].buffer = 0;
        }
    }
}

void fkc_buffer_data(unsigned target, long long size, const void* data)
{
    fkc_read("glBufferData", data, size);
    unsigned* binding = fkc_binding(target);
    fkc_buffer* b = binding ? fkc_buffer_of(*binding) : NULL;
    if (!b || size < 0)
        return;
    free(b->bytes);
    b->bytes = NULL;
    b->size = size;
    if (size <= kMaxKept) {
        b->bytes = (unsigned char*)calloc(1, size ? (size_t)size : 1);
        if (data && b->bytes)
            memcpy(b->bytes, data, (size_t)size);
    }
}

void fkc_buffer_sub_data(unsigned target, long long offset, long long size, const void* data)
{
    fkc_read("glBufferSubData", data, size);
    unsigned* binding = fkc_binding(target);
    fkc_buffer* b = binding ? fkc_buffer_of(*binding) : NULL;
    if (!b || offset < 0 || size < 0 || b->size < 0 || offset + size > b->size)
        return;
    if (b->bytes && data)
        memcpy(b->bytes + offset, data, (size_t)size);
}

void fkc_contents_unknown(unsigned target)
{
    /* A write the fake does not follow (a mapping, a copy): the kept bytes of
     * the buffer it may reach are dropped, so that no stale index is checked. */
    if (target == 0x8893) {
        fkc_buffer* b = fkc_buffer_of(g_elementBuffer);
        if (b) {
            free(b->bytes);
            b->bytes = NULL;
        }
        return;
    }
    for (unsigned i = 0; i < g_bufferCap; ++i) {
        free(g_buffers[i].bytes);
        g_buffers[i].bytes = NULL;
    }
}

/* Recorded values are 32-bit; memory of this 64-bit process (a position-
 * independent executable, its heap and mappings) lies above 4 GiB. A client
 * array below is a recorded address that a draw would read. */
static void fkc_client_address(const char* fn, const void* pointer)
{
    const unsigned long long at = (unsigned long long)(uintptr_t)pointer;
    if (sizeof(void*) == 8 && g_arrayBuffer == 0 && at != 0 && at < (1ull << 32))
        fkc_finding("%s: client address 0x%llx that the process never handed out", fn, at);
}

void fkc_attrib_pointer(unsigned index, int size, unsigned type, int normalized, int stride, const void* pointer)
{
    fkc_client_address("glVertexAttribPointer", pointer);
    if (index >= kAttribs)
        return;
    fkc_attrib* a = &g_attribs[index];
    a->buffer = g_arrayBuffer;
    a->size = size;
    a->type = type;
    a->normalized = normalized;
    a->stride = stride;
    a->pointer = pointer;
}

void fkc_attrib_divisor(unsigned index, unsigned divisor)
{
    if (index < kAttribs)
        g_attribs[index].divisor = divisor;
}

void fkc_bind_vertex_array(const char* fn, unsigned name)
{
    fkc_bind(FKC_VERTEXARRAYS, fn, 0, name);
    if (name == 0 || name >= kMaxName) {
        g_vao = &g_defaultVao;
        return;
    }
    if (name >= g_vaoCap) {
        unsigned cap = g_vaoCap ? g_vaoCap : 64;
        while (cap <= name)
            cap *= 2;
        g_vaos = (fkc_vao**)realloc(g_vaos, sizeof(fkc_vao*) * cap);
        memset(g_vaos + g_vaoCap, 0, sizeof(fkc_vao*) * (cap - g_vaoCap));
        g_vaoCap = cap;
    }
    if (!g_vaos[name])
        g_vaos[name] = (fkc_vao*)calloc(1, sizeof(fkc_vao));
    g_vao = g_vaos[name];
}

void fkc_delete_vertex_arrays(int n, const unsigned* names)
{
    for (int i = 0; names && i < n; ++i) {
        const unsigned name = names[i];
        if (name == 0 || name >= g_vaoCap || !g_vaos[name])
            continue;
        if (g_vao == g_vaos[name])
            g_vao = &g_defaultVao;
        free(g_vaos[name]);
        g_vaos[name] = NULL;
    }
}

void fkc_attrib_enable(unsigned index, int on)
{
    if (index < kAttribs)
        g_attribs[index].enabled = on;
}

static long long fkc_element_size(const fkc_attrib* a)
{
    long long component;
    switch (a->type) {
    case 0x1400: case 0x1401: component = 1; break;                  /* BYTE, UNSIGNED_BYTE */
    case 0x1402: case 0x1403: case 0x140B: case 0x8D61: component = 2; break; /* SHORT, USHORT, HALF */
    case 0x8D9F: case 0x8368: return 4;                               /* packed 2_10_10_10 */
    default: component = 4; break;
    }
    return component * (a->size >= 1 && a->size <= 4 ? a->size : 4);
}

/* Reads what a draw of vertices 0 to vertices - 1 takes of every enabled
 * array; `drawn` vertices are walked. */
static void fkc_read_arrays(const char* fn, long long vertices, long long drawn, long long instances)
{
    int arrays = 0, perInstance = 0;
    for (unsigned i = 0; i < kAttribs; ++i) {
        const fkc_attrib* a = &g_attribs[i];
        if (!a->enabled)
            continue;
        ++arrays;
        perInstance += a->divisor != 0;
        if (vertices <= 0)
            continue;
        const long long element = fkc_element_size(a);
        const long long elements = a->divisor ? (instances > 0 ? (instances - 1) / a->divisor + 1 : 0) : vertices;
        if (elements <= 0)
            continue;
        const long long step = a->stride > 0 ? a->stride : element;
        const long long offset = (long long)(size_t)a->pointer;
        const long long end = offset + (elements - 1) * step + element;
        if (a->buffer != 0) {
            const fkc_buffer* b = a->buffer < g_bufferCap ? &g_buffers[a->buffer] : NULL;
            const long long held = b && b->size > 0 ? b->size : 0;
            if (a->buffer < kMaxName && end > held)
                fkc_finding("%s: attribute %u reads to byte %lld of buffer %u, which holds %lld", fn, i, end,
                            a->buffer, held);
        } else {
            fkc_read(fn, a->pointer, end - offset);
        }
    }
    if (arrays == 0 && drawn * instances > kArraylessLimit)
        fkc_finding("%s: %lld vertices without a vertex array", fn, drawn * instances);
    /* Instances that no per-instance array bounds run as long as they ask. */
    if (instances > 1 && !perInstance && drawn * instances > kArraylessLimit)
        fkc_finding("%s: %lld instances of %lld vertices without a per-instance array", fn, instances, drawn);
}

/* Both libraries check their draws: ES2 by its attributes, ES1 by its arrays. */
#define FKC_DRAWS_CHECKED 1

void fkc_draw_arrays(const char* fn, int first, int count, int instances)
{
    if (!FKC_DRAWS_CHECKED || first < 0 || count <= 0 || instances <= 0)
        return;
    fkc_read_arrays(fn, (long long)first + count, count, instances);
}

void fkc_draw_elements(const char* fn, int count, unsigned type, const void* indices, int instances)
{
    if (!FKC_DRAWS_CHECKED || count <= 0 || instances <= 0)
        return;
    const long long size = type == 0x1401 ? 1 : type == 0x1403 ? 2 : type == 0x1405 ? 4 : 0;
    if (size == 0)
        return;
    const unsigned char* bytes = NULL;
    if (g_elementBuffer != 0) {
        const fkc_buffer* b = g_elementBuffer < g_bufferCap ? &g_buffers[g_elementBuffer] : NULL;
        const long long held = b && b->size > 0 ? b->size : 0;
        const long long offset = (long long)(size_t)indices;
        if (g_elementBuffer < kMaxName && offset + count * size > held)
            fkc_finding("%s: the indices reach byte %lld of element buffer %u, which holds %lld", fn,
                        offset + count * size, g_elementBuffer, held);
        if (!b || !b->bytes) {
            /* Indices not kept: at least the walk is bounded by the buffer. */
            fkc_read_arrays(fn, 0, count, instances);
            return;
        }
        bytes = b->bytes + offset;
    } else {
        fkc_read(fn, indices, count * size);
        bytes = (const unsigned char*)indices;
    }
    long long largest = 0;
    for (long long i = 0; i < count; ++i) {
        unsigned v = 0;
        memcpy(&v, bytes + i * size, (size_t)size);
        if (v > largest)
            largest = v;
    }
    fkc_read_arrays(fn, largest + 1, count, instances);
}

int fkc_get_integerv(unsigned pname, int* data)
{
#ifdef FK_LIB_GLESV1
    if (fkc_es1_get(pname, data))
        return 1;
#endif
    switch (pname) {
    case 0x8894: *data = (int)g_arrayBuffer; return 1;   /* GL_ARRAY_BUFFER_BINDING */
    case 0x8895: *data = (int)g_elementBuffer; return 1; /* GL_ELEMENT_ARRAY_BUFFER_BINDING */
    case 0x0CF5: *data = g_unpackAlignment; return 1;    /* GL_UNPACK_ALIGNMENT */
    }
    return 0;
}

int fkc_get_vertex_attribiv(unsigned index, unsigned pname, int* params)
{
    if (index >= kAttribs)
        return 1; /* GL_INVALID_VALUE: output untouched */
    const fkc_attrib* a = &g_attribs[index];
    switch (pname) {
    case 0x8622: *params = a->enabled; return 1;             /* ENABLED */
    case 0x889F: *params = (int)a->buffer; return 1;         /* BUFFER_BINDING */
    case 0x8623: *params = a->size ? a->size : 4; return 1;  /* SIZE */
    case 0x8625: *params = a->type ? (int)a->type : 0x1406; return 1; /* TYPE */
    case 0x8624: *params = a->stride; return 1;              /* STRIDE */
    case 0x886A: *params = a->normalized; return 1;          /* NORMALIZED */
    case 0x88FE: *params = (int)a->divisor; return 1;        /* DIVISOR */
    }
    return 0;
}

int fkc_get_vertex_attrib_pointerv(unsigned index, void** pointer)
{
    if (index < kAttribs)
        *pointer = (void*)g_attribs[index].pointer;
    return 1;
}

int fkc_get_buffer_parameteriv(unsigned target, unsigned pname, int* params)
{
    if (pname != 0x8764) /* GL_BUFFER_SIZE */
        return 0;
    unsigned* binding = fkc_binding(target);
    const fkc_buffer* b = binding && *binding < g_bufferCap ? &g_buffers[*binding] : NULL;
    *params = b && b->size > 0 ? (int)b->size : 0;
    return 1;
}

void fkc_pixel_store(unsigned pname, int param)
{
    if (pname == 0x0CF5 && (param == 1 || param == 2 || param == 4 || param == 8))
        g_unpackAlignment = param;
}

/* Bytes per pixel of the uncompressed upload formats a player may hand on;
 * 0 for one the check does not size. */
static long long fkc_pixel_bytes(unsigned format, unsigned type)
{
    if (type == 0x8363 || type == 0x8033 || type == 0x8034) /* 565, 4444, 5551 */
        return 2;
    if (type != 0x1401) /* GL_UNSIGNED_BYTE */
        return 0;
    switch (format) {
    case 0x1906: case 0x1909: return 1; /* ALPHA, LUMINANCE */
    case 0x190A: return 2;              /* LUMINANCE_ALPHA */
    case 0x1907: return 3;              /* RGB */
    case 0x1908: return 4;              /* RGBA */
    }
    return 0;
}

void fkc_image_size(const char* fn, unsigned target, long long width, long long height, long long depth)
{
    unsigned side = 0x0D33, deep = 0x8073; /* GL_MAX_TEXTURE_SIZE, GL_MAX_3D_TEXTURE_SIZE */
    if (target == 0x8D41) /* GL_RENDERBUFFER */
        side = 0x84E8;
    else if (target == 0x8513 || (target >= 0x8515 && target <= 0x851A)) /* cube map and faces */
        side = 0x851C;
    else if (target == 0x806F) /* GL_TEXTURE_3D */
        side = 0x8073;
    else if (target == 0x8C1A) /* GL_TEXTURE_2D_ARRAY */
        deep = 0x88FF;
    const long long sideLimit = fk_advertised(side), deepLimit = fk_advertised(deep);
    if ((sideLimit > 0 && (width > sideLimit || height > sideLimit)) || (deepLimit > 0 && depth > deepLimit))
        fkc_finding("%s: a %lld x %lld x %lld image of target 0x%04x, over the advertised limits", fn, width, height,
                    depth, target);
}

void fkc_tex_image(const char* fn, unsigned format, unsigned type, int width, int height, const void* pixels)
{
    const long long pixel = fkc_pixel_bytes(format, type);
    if (!pixels || pixel == 0 || width <= 0 || height <= 0)
        return;
    const long long row = (long long)width * pixel;
    const long long stride = (row + g_unpackAlignment - 1) / g_unpackAlignment * g_unpackAlignment;
    fkc_read(fn, pixels, stride * (height - 1) + row);
}

/* The ES1 slot of a kind (0 to 6, 6 for the client-active unit's coordinates). */
static int fkc_es1_slot(int kind) { return kind < 6 ? kind : kEs1TexCoord0 + (int)(g_clientUnit & 7); }

static int fkc_es1_kind_of_cap(unsigned cap)
{
    for (int k = 0; k < 7; ++k) {
        if (kEs1Kinds[k].cap == cap)
            return k;
    }
    return -1;
}

void fkc_es1_client_state(unsigned cap, int on)
{
    const int kind = fkc_es1_kind_of_cap(cap);
    if (kind >= 0)
        g_attribs[fkc_es1_slot(kind)].enabled = on;
}

void fkc_es1_client_active(unsigned texture)
{
    if (texture >= 0x84C0 && texture < 0x84C0 + 8)
        g_clientUnit = texture - 0x84C0;
}

void fkc_es1_pointer(int kind, int size, unsigned type, int stride, const void* pointer)
{
    static const char* const names[7] = {"glColorPointer", "glNormalPointer", "glVertexPointer",
                                         "glPointSizePointerOES", "glMatrixIndexPointerOES", "glWeightPointerOES",
                                         "glTexCoordPointer"};
    fkc_client_address(names[kind < 7 ? kind : 6], pointer);
    fkc_attrib* a = &g_attribs[fkc_es1_slot(kind)];
    a->buffer = g_arrayBuffer;
    a->size = kEs1Kinds[kind].fixedSize ? kEs1Kinds[kind].fixedSize : size;
    a->type = type;
    a->stride = stride;
    a->pointer = pointer;
}

int fkc_es1_is_enabled(unsigned cap, int* enabled)
{
#ifndef FK_LIB_GLESV1
    (void)cap;
    (void)enabled;
    return 0;
#endif
    const int kind = fkc_es1_kind_of_cap(cap);
    if (kind < 0)
        return 0;
    *enabled = g_attribs[fkc_es1_slot(kind)].enabled;
    return 1;
}

static int fkc_es1_get(unsigned pname, int* data)
{
    if (pname == 0x84E1) { /* GL_CLIENT_ACTIVE_TEXTURE */
        *data = (int)(0x84C0 + g_clientUnit);
        return 1;
    }
    for (int k = 0; k < 7; ++k) {
        const fkc_es1_kind* kd = &kEs1Kinds[k];
        const fkc_attrib* a = &g_attribs[fkc_es1_slot(k)];
        if (pname == kd->size && kd->size) {
            *data = a->size ? a->size : 4;
            return 1;
        }
        if (pname == kd->type) {
            *data = a->type ? (int)a->type : 0x1406;
            return 1;
        }
        if (pname == kd->stride) {
            *data = a->stride;
            return 1;
        }
        if (pname == kd->binding) {
            *data = (int)a->buffer;
            return 1;
        }
    }
    return 0;
}

int fkc_es1_get_pointerv(unsigned pname, void** pointer)
{
#ifndef FK_LIB_GLESV1
    (void)pname;
    (void)pointer;
    return 0;
#endif
    for (int k = 0; k < 7; ++k) {
        if (pname == kEs1Kinds[k].pointer) {
            *pointer = (void*)g_attribs[fkc_es1_slot(k)].pointer;
            return 1;
        }
    }
    return 0;
}

void fkc_reset(void)
{
    g_checking = -1;
    g_clientUnit = 0;
    for (int k = 0; k < FKC_KINDS; ++k) {
        free(g_generated[k]);
        g_generated[k] = NULL;
        g_generatedCap[k] = 0;
    }
    for (unsigned i = 0; i < g_bufferCap; ++i)
        free(g_buffers[i].bytes);
    free(g_buffers);
    g_buffers = NULL;
    g_bufferCap = 0;
    for (unsigned i = 0; i < g_vaoCap; ++i)
        free(g_vaos[i]);
    free(g_vaos);
    g_vaos = NULL;
    g_vaoCap = 0;
    g_vao = &g_defaultVao;
    memset(&g_defaultVao, 0, sizeof g_defaultVao);
    g_arrayBuffer = 0;
    g_unpackAlignment = 4;
}

void fkc_sources(int count, const char* const* strings, const int* lengths)
{
    for (int i = 0; strings && i < count; ++i) {
        if (!strings[i])
            continue;
        const long long n = lengths && lengths[i] >= 0 ? lengths[i] : (long long)strlen(strings[i]);
        fkc_read("glShaderSource", strings[i], n);
    }
}
