/*
 * Gives the fake libraries their call log, their scripted answers and their default behaviours. A
 * log line is built in an fk_line: fk_begin starts it, the argument writers extend it, and fk_end
 * writes it out and may raise the scripted crash. Results are first looked up by key in the
 * script, which is loaded at the first lookup; without an entry they come from counters,
 * remembered values or fixed defaults. All this state is held in plain statics, and GxFakeReset
 * drops everything but the log, including script strings and mappings already handed out.
 */
#define _GNU_SOURCE
#include "fk_runtime.h"
#include "fk_check.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* ---- log ---------------------------------------------------------------- */

static int g_logFd = -1;
/* The path g_logFd was opened for; a different value in the environment makes fk_write_line
   reopen. */
static char* g_logPath;

/* The path is read on every line so that an in-process test can switch logs;
 * O_APPEND and one write per line keep the lines of the three libraries whole
 * and in call order. */
static void fk_write_all(const char* data, size_t n);

/* GX_FAKEGL_LOG_BUFFERED=1 (benchmarks): lines are kept in memory and written
 * in large pieces and at exit, so the log costs the measured process little.
 * Each library buffers on its own, so lines of different libraries may then
 * come out of call order. */
static int g_buffered = -1;
/* Allocated at the first buffered line and kept until the process ends. */
static char* g_buffer;
static size_t g_bufferLen;
enum { kBufferSize = 1 << 20 };

static void fk_flush_buffer(void)
{
    /* Without an open log the held bytes are dropped, as the length goes back to 0 either way. */
    if (g_bufferLen > 0 && g_logFd >= 0)
        fk_write_all(g_buffer, g_bufferLen);
    g_bufferLen = 0;
}

__attribute__((destructor)) static void fk_flush_at_exit(void) { fk_flush_buffer(); }

static void fk_write_line(const char* data, size_t n)
{
    /* -1 means the variable has not been read yet. It is read once, so later changes to it have no
       effect. */
    if (g_buffered < 0) {
        const char* b = getenv("GX_FAKEGL_LOG_BUFFERED");
        g_buffered = b && *b == '1';
    }
    /* Needs an open log, so the first line falls through to the open below and comes back. Once a
       line is buffered here it returns before the path is looked at, so a changed GX_FAKEGL_LOG
       goes unnoticed by it. */
    if (g_buffered && g_logFd >= 0) {
        if (!g_buffer)
            g_buffer = (char*)malloc(kBufferSize);
        if (g_buffer && n <= kBufferSize) {
            /* Flushes before a line that would not fit: with 1048500 bytes held, a line of 100
               would pass 1048576, so the held bytes go out first and the line starts an empty
               buffer. */
            if (g_bufferLen + n > kBufferSize)
                fk_flush_buffer();
            memcpy(g_buffer + g_bufferLen, data, n);
            g_bufferLen += n;
            return;
        }
    }
    const char* path = getenv("GX_FAKEGL_LOG");
    if (!path || !*path)
        return;
    if (g_logFd < 0 || !g_logPath || strcmp(path, g_logPath) != 0) {
        /* Must come before the close, so that held lines reach the log they were written for. */
        fk_flush_buffer();
        if (g_logFd >= 0)
            close(g_logFd);
        free(g_logPath);
        /* A copy is needed, as the string from getenv may change when the environment does. */
        g_logPath = strdup(path);
        /* On failure g_logFd is negative again, so this line is dropped and the next one retries
           the open. */
        g_logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (g_logFd < 0)
            return;
        if (g_buffered) {
            /* Recurses once only: the log is now open and the path matches, so the second pass
               buffers the line or, without a buffer, writes it. */
            fk_write_line(data, n);
            return;
        }
    }
    fk_write_all(data, n);
}

static void fk_write_all(const char* data, size_t n)
{
    /* A short write continues with the rest and an interrupted one is repeated. Any other failure
       drops the remainder silently, leaving the logged call unaffected. */
    while (n > 0) {
        ssize_t w = write(g_logFd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        data += w;
        n -= (size_t)w;
    }
}

static void fk_reserve(fk_line* L, size_t extra)
{
    /* The extra byte is for the terminating zero. With a capacity of 256, 250 bytes used and 10 to
       add, 261 are needed and the capacity doubles to 512. */
    if (L->len + extra + 1 <= L->cap)
        return;
    size_t cap = L->cap * 2;
    while (cap < L->len + extra + 1)
        cap *= 2;
    /* Not realloc, because buf may still be the small array inside the fk_line, which is not heap
       memory. The old terminator is not copied; fk_append writes a new one. */
    char* p = (char*)malloc(cap);
    if (!p)
        abort();
    memcpy(p, L->buf, L->len);
    if (L->buf != L->small)
        free(L->buf);
    L->buf = p;
    L->cap = cap;
}

static void fk_append(fk_line* L, const char* s, size_t n)
{
    fk_reserve(L, n);
    memcpy(L->buf + L->len, s, n);
    L->len += n;
    /* The text stays zero-terminated after each append, which the strncmp in fk_end relies on. */
    L->buf[L->len] = 0;
}

static void fk_appendf(fk_line* L, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void fk_appendf(fk_line* L, const char* fmt, ...)
{
    char tmp[128];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(tmp, sizeof tmp, fmt, ap);
    va_end(ap);
    /* vsnprintf returns the full length even when it cut the text, so the count is limited to the
       127 characters that tmp can hold. Long strings therefore go through fk_append instead. */
    if (n > 0)
        fk_append(L, tmp, (size_t)n < sizeof tmp ? (size_t)n : sizeof tmp - 1);
}

static void fk_arg(fk_line* L)
{
    /* Writes the separator before each argument but the first, so an argument writer must call
       this exactly once. */
    if (L->nargs++ > 0)
        fk_append(L, ", ", 2);
}

void fk_begin(fk_line* L, const char* name)
{
    /* buf points into the fk_line itself, so the struct must not be copied or moved between here
       and fk_end. */
    L->buf = L->small;
    L->cap = sizeof L->small;
    L->len = 0;
    L->nargs = 0;
    L->buf[0] = 0;
    fk_append(L, name, strlen(name));
    fk_append(L, "(", 1);
}

/* The script's "crash" function, looked up once per script. */
static int g_crashKnown;
/* Points into the script entry's text and must be cleared whenever the script is freed. NULL is a
   valid answer, hence the separate g_crashKnown. */
static const char* g_crash;

void fk_end(fk_line* L)
{
    fk_append(L, ")\n", 2);
    /* Written before the crash test, so the log shows the call that ended the process. */
    fk_write_line(L->buf, L->len);
    /* "crash = eglWaitGL": that call, once logged, ends the process with
     * SIGSEGV as a faulting driver would. */
    if (!g_crashKnown) {
        g_crashKnown = 1;
        g_crash = fk_string("crash");
    }
    const char* crash = g_crash;
    if (crash) {
        const size_t n = strlen(crash);
        /* The bracket after the name forces a whole match: "glBindBuffer" does not fire on
           "glBindBufferBase(". */
        if (n && strncmp(L->buf, crash, n) == 0 && L->buf[n] == '(')
            raise(SIGSEGV);
    }
    /* Returning to the small array after the free means no dangling pointer stays in the fk_line. */
    if (L->buf != L->small)
        free(L->buf);
    L->buf = L->small;
}

void fk_hex(fk_line* L, unsigned long long v) { fk_arg(L); fk_appendf(L, "0x%04llx", v); }
void fk_sint(fk_line* L, long long v) { fk_arg(L); fk_appendf(L, "%lld", v); }
void fk_uint(fk_line* L, unsigned long long v) { fk_arg(L); fk_appendf(L, "%llu", v); }
void fk_float(fk_line* L, double v) { fk_arg(L); fk_appendf(L, "%g", v); }

void fk_ptr(fk_line* L, unsigned long long v)
{
    fk_arg(L);
    if (v == 0)
        fk_append(L, "NULL", 4);
    else
        fk_appendf(L, "0x%llx", v);
}

/* Escapes line breaks so that a call stays on one log line even with shader source in it. Bytes
   from 0x80 up pass unchanged, which keeps UTF-8 text readable. */
static void fk_quoted(fk_line* L, const char* s, size_t n)
{
    fk_append(L, "\"", 1);
    /* Goes by the given length, so a zero byte inside the text is logged as \x00 and does not end
       it. */
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        switch (c) {
        case '\n': fk_append(L, "\\n", 2); break;
        case '\r': fk_append(L, "\\r", 2); break;
        case '\t': fk_append(L, "\\t", 2); break;
        case '"': fk_append(L, "\\\"", 2); break;
        case '\\': fk_append(L, "\\\\", 2); break;
        default:
            if (c < 0x20 || c == 0x7f)
                fk_appendf(L, "\\x%02x", c);
            else
                fk_append(L, (const char*)&c, 1);
        }
    }
    fk_append(L, "\"", 1);
}

void fk_str(fk_line* L, const char* s)
{
    fk_arg(L);
    if (!s)
        fk_append(L, "NULL", 4);
    else
        fk_quoted(L, s, strlen(s));
}

/* Attribute lists: names in hex, values in decimal, up to and with EGL_NONE.
 * The scan is capped so that an unterminated list cannot run away. */
enum { FK_EGL_NONE = 0x3038, FK_MAX_ATTRIBS = 512 };

/* One of the two lists is given: EGLint or EGLAttrib entries. */
static void fk_attrib_list(fk_line* L, const int* ints, const intptr_t* wide)
{
    fk_arg(L);
    /* A missing list is logged as NULL, distinct from a list holding only its terminator, which
       gives {0x3038}. */
    if (!ints && !wide) {
        fk_append(L, "NULL", 4);
        return;
    }
    fk_append(L, "{", 1);
    for (int i = 0; i < FK_MAX_ATTRIBS; ++i) {
        const long long v = ints ? ints[i] : (long long)wide[i];
        if (i > 0)
            fk_append(L, ", ", 2);
        /* Even positions are names, odd ones values: {0x3024, 8, 0x3038}. The end is tested at
           names only, because a value may itself equal EGL_NONE. */
        if (i % 2 == 0) {
            if (ints)
                fk_appendf(L, "0x%04x", (unsigned)ints[i]);
            else
                fk_appendf(L, "0x%04llx", (unsigned long long)wide[i]);
            if (v == FK_EGL_NONE)
                break;
        } else {
            fk_appendf(L, "%lld", v);
        }
    }
    fk_append(L, "}", 1);
}

void fk_attribs(fk_line* L, const int* list) { fk_attrib_list(L, list, NULL); }

void fk_attribs_l(fk_line* L, const intptr_t* list) { fk_attrib_list(L, NULL, list); }

void fk_sources(fk_line* L, int count, const char* const* strings, const int* lengths)
{
    fk_arg(L);
    if (!strings) {
        fk_append(L, "NULL", 4);
        return;
    }
    fk_append(L, "{", 1);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            fk_append(L, ", ", 2);
        if (!strings[i]) {
            fk_append(L, "NULL", 4);
            continue;
        }
        /* As in glShaderSource, a missing length array or a negative length means that the string
           is zero-terminated. */
        size_t n = (lengths && lengths[i] >= 0) ? (size_t)lengths[i] : strlen(strings[i]);
        fk_quoted(L, strings[i], n);
    }
    fk_append(L, "}", 1);
}

/* ---- enum names --------------------------------------------------------- */

int fk_enum_lookup(const char* name, long long* value)
{
    /* A binary search, so fk_enum_table must be sorted by name in strcmp order; an entry out of
       place may not be found. */
    int lo = 0, hi = fk_enum_count - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(name, fk_enum_table[mid].name);
        if (c == 0) {
            *value = fk_enum_table[mid].value;
            return 1;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

/* A number (decimal, 0x hex, optionally negative) or an enum name. */
static int fk_parse_int(const char* s, long long* out)
{
    char* end;
    if (!*s)
        return 0;
    int neg = (*s == '-');
    const char* digits = neg ? s + 1 : s;
    /* Hex is read as unsigned so that all 64 bits can be given: "0xffffffffffffffff" becomes -1,
       and "-0x10" becomes -16. */
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        unsigned long long v = strtoull(digits + 2, &end, 16);
        if (end == digits + 2 || *end)
            return 0;
        *out = (long long)(neg ? 0ULL - v : v);
        return 1;
    }
    long long v = strtoll(s, &end, 10);
    /* The whole text must be consumed; anything left over, as in "4x", sends it to the enum names. */
    if (end != s && !*end) {
        *out = v;
        return 1;
    }
    return fk_enum_lookup(s, out);
}

/* ---- script ------------------------------------------------------------- */

typedef struct fk_entry {
    /* In the form fk_normalise_key gives, and owned by the entry. */
    char* key;
    char* text;     /* the value as written */
    /* Runs parallel to floats: one index holds the same value in both forms. */
    long long* ints;
    double* floats;
    int count;      /* values of the sequence that parsed */
    /* Shared by integer and float reads. It may run past count, after which the last value
       repeats. */
    int cursor;
} fk_entry;

static fk_entry* g_entries;
static int g_entryCount;
static int g_scriptLoaded;

/* Cuts the end in place and returns a pointer inside s, so the result must not be freed. */
static char* fk_trim(char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n'))
        s[--n] = 0;
    return s;
}

/* "glGetIntegerv.GL_FRAMEBUFFER_BINDING" -> "glGetIntegerv.0x8ca6". */
static char* fk_normalise_key(const char* key)
{
    /* Script keys and lookups both pass through here, so .GL_VIEWPORT, .2978 and .0x0BA2 all meet
       as .0x0ba2. Only the part after the last dot changes. The caller frees the result. */
    const char* dot = strrchr(key, '.');
    long long v;
    if (dot && fk_parse_int(dot + 1, &v)) {
        size_t prefix = (size_t)(dot - key);
        /* The suffix takes at most 20 bytes: ".0x", sixteen digits and the zero. */
        char* out = (char*)malloc(prefix + 24);
        memcpy(out, key, prefix);
        snprintf(out + prefix, 24, ".0x%04llx", (unsigned long long)v);
        return out;
    }
    return strdup(key);
}

static void fk_add_entry(const char* key, const char* text)
{
    fk_entry* e = NULL;
    char* nkey = fk_normalise_key(key);
    for (int i = 0; i < g_entryCount; ++i) {
        /* A repeated key replaces the earlier values, so the last line in the script wins. The
           entry keeps its old key string and the new copy is freed. */
        if (strcmp(g_entries[i].key, nkey) == 0) {
            e = &g_entries[i];
            free(e->text);
            free(e->ints);
            free(e->floats);
            free(nkey);
            nkey = e->key;
            break;
        }
    }
    if (!e) {
        /* May move the array, so an fk_entry pointer must not be held across an addition. */
        g_entries = (fk_entry*)realloc(g_entries, sizeof(fk_entry) * (size_t)(g_entryCount + 1));
        e = &g_entries[g_entryCount++];
    }
    /* Clears fresh memory as well as the stale pointers and cursor of a replaced entry. */
    memset(e, 0, sizeof *e);
    e->key = nkey;
    e->text = strdup(text);
    /* One slot more than there are commas: "1, 2, 3" gets three. Empty pieces are skipped by
       strtok_r, so count cannot pass cap. */
    size_t cap = 1;
    for (const char* p = text; *p; ++p)
        cap += (*p == ',');
    e->ints = (long long*)calloc(cap, sizeof(long long));
    e->floats = (double*)calloc(cap, sizeof(double));
    char* copy = strdup(text);
    char* save = NULL;
    for (char* tok = strtok_r(copy, ",", &save); tok; tok = strtok_r(NULL, ",", &save)) {
        tok = fk_trim(tok);
        long long iv;
        char* end;
        double fv = strtod(tok, &end);
        int isFloat = (end != tok && !*end);
        /* Integers and enum names are tried first. "1.5" is neither, so it is kept as 1 and 1.5. A
           piece that is no number at all is left out of both arrays but remains in text for
           fk_string. */
        if (fk_parse_int(tok, &iv)) {
            e->ints[e->count] = iv;
            e->floats[e->count] = isFloat ? fv : (double)iv;
            e->count++;
        } else if (isFloat) {
            e->ints[e->count] = (long long)fv;
            e->floats[e->count] = fv;
            e->count++;
        }
    }
    free(copy);
}

static void fk_script_free(void)
{
    for (int i = 0; i < g_entryCount; ++i) {
        free(g_entries[i].key);
        free(g_entries[i].text);
        free(g_entries[i].ints);
        free(g_entries[i].floats);
    }
    free(g_entries);
    g_entries = NULL;
    g_entryCount = 0;
}

void fk_script_load(void)
{
    if (g_scriptLoaded)
        return;
    /* Set before the file is opened, so an unset path or unreadable file is not tried again until
       GxFakeReset. */
    g_scriptLoaded = 1;
    const char* path = getenv("GX_FAKEGL_SCRIPT");
    if (!path || !*path)
        return;
    FILE* f = fopen(path, "r");
    if (!f)
        return;
    char* line = NULL;
    size_t cap = 0;
    while (getline(&line, &cap, f) >= 0) {
        char* s = fk_trim(line);
        if (!*s || *s == '#')
            continue;
        /* Splits at the first equals sign, so the value may contain more of them. Lines without
           one are skipped. */
        char* eq = strchr(s, '=');
        if (!eq)
            continue;
        *eq = 0;
        fk_add_entry(fk_trim(s), fk_trim(eq + 1));
    }
    free(line);
    fclose(f);
}

static fk_entry* fk_find(const char* key)
{
    /* The load on demand lets a caller ask for a key with no setup. The entry returned is valid
       until the script is freed. */
    fk_script_load();
    char* nkey = fk_normalise_key(key);
    fk_entry* found = NULL;
    for (int i = 0; i < g_entryCount; ++i) {
        if (strcmp(g_entries[i].key, nkey) == 0) {
            found = &g_entries[i];
            break;
        }
    }
    free(nkey);
    return found;
}

/* Takes the next value of the sequence and then repeats the last: "3, 5" answers 3, 5, 5 and so
   on. A key that is missing or has no numeric value returns 0 and leaves *out alone, so the caller
   applies its default. */
int fk_next_int(const char* key, long long* out)
{
    fk_entry* e = fk_find(key);
    if (!e || e->count == 0)
        return 0;
    int i = e->cursor < e->count ? e->cursor : e->count - 1;
    e->cursor++;
    *out = e->ints[i];
    return 1;
}

int fk_next_float(const char* key, double* out)
{
    fk_entry* e = fk_find(key);
    if (!e || e->count == 0)
        return 0;
    int i = e->cursor < e->count ? e->cursor : e->count - 1;
    /* The same cursor as fk_next_int moves, so mixed reads of one key go through one sequence. */
    e->cursor++;
    *out = e->floats[i];
    return 1;
}

/* Reads the first value and leaves the cursor alone, for facts that must not change between calls,
   such as limits and config attributes. */
int fk_static_int(const char* key, long long* out)
{
    fk_entry* e = fk_find(key);
    if (!e || e->count == 0)
        return 0;
    *out = e->ints[0];
    return 1;
}

const char* fk_string(const char* key)
{
    fk_entry* e = fk_find(key);
    /* The whole text with its commas, not one piece of it. An entry with nothing after the equals
       sign gives an empty string, which callers can tell from NULL. */
    return e ? e->text : NULL;
}

const char* fk_key_enum(char* buf, size_t size, const char* prefix, unsigned long long value)
{
    snprintf(buf, size, "%s.0x%04llx", prefix, value);
    /* Returns buf so that the call can stand directly inside a lookup. */
    return buf;
}

/* ---- counters, handles, results ------------------------------------------ */

typedef struct fk_counter_entry {
    char* name;
    /* The value the next call with this name returns. */
    long long next;
} fk_counter_entry;

static fk_counter_entry* g_counters;
static int g_counterCount;

long long fk_counter(const char* name, long long first)
{
    /* The first argument counts only when the name is new; after that the stored value runs on.
       With first at 1, the calls give 1, 2, 3. */
    for (int i = 0; i < g_counterCount; ++i)
        if (strcmp(g_counters[i].name, name) == 0)
            return g_counters[i].next++;
    g_counters = (fk_counter_entry*)realloc(g_counters, sizeof(fk_counter_entry) * (size_t)(g_counterCount + 1));
    g_counters[g_counterCount].name = strdup(name);
    g_counters[g_counterCount].next = first + 1;
    g_counterCount++;
    return first;
}

unsigned long long fk_new_handle(int kind)
{
    /* One counter for each kind, so handles of one kind do not shift the numbers of another. */
    char name[32];
    snprintf(name, sizeof name, "handle.%d", kind);
    return ((unsigned long long)kind << 16) | (unsigned long long)fk_counter(name, 1);
}

long long fk_ret_int(const char* fn, long long def)
{
    long long v;
    return fk_next_int(fn, &v) ? v : def;
}

double fk_ret_float(const char* fn, double def)
{
    double v;
    return fk_next_float(fn, &v) ? v : def;
}

unsigned long long fk_ret_handle(const char* fn, int kind)
{
    long long v;
    /* A scripted 0 makes the call look failed. Scripted handles leave the counter where it was. */
    if (fk_next_int(fn, &v))
        return (unsigned long long)v;
    return fk_new_handle(kind);
}

/* ---- GLES behaviours ------------------------------------------------------- */

void fk_gen_names(const char* fn, int n, unsigned* names)
{
    if (!names)
        return;
    for (int i = 0; i < n; ++i) {
        long long v;
        /* The function name is both script key and counter name, so each glGen function numbers
           from 1 on its own. A script sequence is used up one value per name, not per call. */
        names[i] = fk_next_int(fn, &v) ? (unsigned)v : (unsigned)fk_counter(fn, 1);
    }
}

unsigned fk_create_object(const char* fn)
{
    long long v;
    /* The script key is the individual function, though the fallback counter is common: a shader
       and then a program get 1 and 2. */
    if (fk_next_int(fn, &v))
        return (unsigned)v;
    /* Shaders and programs share one name space, as on a real driver. */
    return (unsigned)fk_counter("glCreate", 1);
}

typedef struct fk_loc {
    char* key;
    int value;
} fk_loc;

/* The locations given so far, so that asking again for a name gives the same number. */
static fk_loc* g_locs;
static int g_locCount;

int fk_location(const char* fn, const char* name)
{
    char key[512];
    snprintf(key, sizeof key, "%s.%s", fn, name ? name : "");
    long long v;
    /* Scripted locations are not remembered, so the sequence runs on with each call. A script can
       give -1 for a name that the program lacks. */
    if (fk_next_int(key, &v))
        return (int)v;
    for (int i = 0; i < g_locCount; ++i)
        if (strcmp(g_locs[i].key, key) == 0)
            return g_locs[i].value;
    g_locs = (fk_loc*)realloc(g_locs, sizeof(fk_loc) * (size_t)(g_locCount + 1));
    g_locs[g_locCount].key = strdup(key);
    /* Numbers run from 0 in the order of first asking: "a", "b", "a" gives 0, 1, 0. The program is
       not part of the key, so two programs share the location of a name. */
    g_locs[g_locCount].value = (int)fk_counter(fn, 0);
    return g_locs[g_locCount++].value;
}

enum {
    FK_GL_COMPILE_STATUS = 0x8B81,
    FK_GL_LINK_STATUS = 0x8B82,
    FK_GL_VALIDATE_STATUS = 0x8B83,
    FK_GL_INFO_LOG_LENGTH = 0x8B84,
};

void fk_get_objiv(const char* fn, unsigned pname, int* params, const char* logKey)
{
    char key[128];
    long long v;
    /* Tested before the lookup, so that a null output does not advance the script. */
    if (!params)
        return;
    if (fk_next_int(fk_key_enum(key, sizeof key, fn, pname), &v)) {
        *params = (int)v;
        return;
    }
    switch (pname) {
    case FK_GL_COMPILE_STATUS:
    case FK_GL_LINK_STATUS:
    case FK_GL_VALIDATE_STATUS:
        *params = 1;
        break;
    case FK_GL_INFO_LOG_LENGTH: {
        /* Counts the terminating zero as GL does: a log of "oops" reports 5, an empty or absent
           one 0. logKey has to be the key fk_info_log reads, or the length and the text would
           disagree. */
        const char* log = fk_string(logKey);
        *params = (log && *log) ? (int)strlen(log) + 1 : 0;
        break;
    }
    default:
        *params = 0;
    }
}

void fk_info_log(const char* fn, int bufSize, int* length, char* out)
{
    const char* log = fk_string(fn);
    if (!log)
        log = "";
    size_t n = strlen(log);
    /* Must precede the clipping below, where a bufSize of 0 would wrap round to a huge size_t. */
    if (bufSize <= 0 || !out) {
        if (length)
            *length = 0;
        return;
    }
    /* Leaves room for the terminator: "failed" in a buffer of 4 gives "fai" and a length of 3. */
    if (n > (size_t)bufSize - 1)
        n = (size_t)bufSize - 1;
    memcpy(out, log, n);
    out[n] = 0;
    if (length)
        *length = (int)n;
}

/* Limits a player may size its tables by; everything else reads 0. */
static int fk_default_state(unsigned pname, long long* v)
{
    /* *v is written for an unknown name too, so callers can use it without testing the result. */
    switch (pname) {
    case 0x8869: *v = 16; return 1;   /* GL_MAX_VERTEX_ATTRIBS */
    case 0x8872: *v = 16; return 1;   /* GL_MAX_TEXTURE_IMAGE_UNITS */
    case 0x8B4D: *v = 32; return 1;   /* GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS */
    case 0x0D33: *v = 4096; return 1; /* GL_MAX_TEXTURE_SIZE */
    case 0x84E8: *v = 4096; return 1; /* GL_MAX_RENDERBUFFER_SIZE */
    case 0x851C: *v = 4096; return 1; /* GL_MAX_CUBE_MAP_TEXTURE_SIZE */
    case 0x8073: *v = 2048; return 1; /* GL_MAX_3D_TEXTURE_SIZE */
    case 0x88FF: *v = 256; return 1;  /* GL_MAX_ARRAY_TEXTURE_LAYERS */
    case 0x84E2: *v = 8; return 1;    /* GL_MAX_TEXTURE_UNITS */
    case 0x0D31: *v = 8; return 1;    /* GL_MAX_LIGHTS */
    case 0x0D32: *v = 8; return 1;    /* GL_MAX_CLIP_PLANES */
    case 0x8824: *v = 8; return 1;    /* GL_MAX_DRAW_BUFFERS */
    case 0x8CDF: *v = 8; return 1;    /* GL_MAX_COLOR_ATTACHMENTS */
    }
    *v = 0;
    return 0;
}

long long fk_advertised(unsigned pname)
{
    char key[128];
    long long v = 0;
    /* Uses the glGetIntegerv key, so a scripted limit holds for checks as well as for the query.
       The static read keeps a check from using up a value meant for the program. */
    if (!fk_static_int(fk_key_enum(key, sizeof key, "glGetIntegerv", pname), &v))
        fk_default_state(pname, &v);
    return v;
}

/* The last glViewport, which GL_VIEWPORT answers unless the script says otherwise. */
static int g_viewport[4];

void fk_set_viewport(int x, int y, int width, int height)
{
    g_viewport[0] = x;
    g_viewport[1] = y;
    g_viewport[2] = width;
    g_viewport[3] = height;
}

void fk_get_state(const char* fn, unsigned pname, void* data, char kind)
{
    char key[128];
    long long iv = 0;
    double fv = 0;
    if (!data)
        return;
    fk_key_enum(key, sizeof key, fn, pname);
    /* Each of the four numbers takes one step of the sequence, so a script should list all four;
       "0, 0, 320" would give 320 for the height as well. */
    if (pname == 0x0BA2 && kind == 'i') { /* GL_VIEWPORT: four values, scripted ones in sequence */
        for (int i = 0; i < 4; ++i)
            ((int*)data)[i] = fk_next_int(key, &iv) ? (int)iv : g_viewport[i];
        return;
    }
    if (kind == 'f') {
        if (!fk_next_float(key, &fv)) {
            fk_default_state(pname, &iv);
            fv = (double)iv;
        }
        *(float*)data = (float)fv;
        return;
    }
    if (!fk_next_int(key, &iv))
        fk_default_state(pname, &iv);
    /* Reduced to 0 or 1 first, because a plain cast to a byte would turn 256 into 0. */
    if (kind == 'b')
        *(unsigned char*)data = iv ? 1 : 0;
    else
        *(int*)data = (int)iv;
}

const char* fk_gl_string(unsigned name)
{
    char key[64];
    /* A scripted GL_EXTENSIONS also feeds fk_gl_stringi, so both ways of listing extensions agree. */
    const char* s = fk_string(fk_key_enum(key, sizeof key, "glGetString", name));
    if (s)
        return s;
    switch (name) {
    case 0x1F00: return "Gandolex fake";        /* GL_VENDOR */
    case 0x1F01: return "fake renderer";        /* GL_RENDERER */
#ifdef FK_LIB_GLESV1
    case 0x1F02: return "OpenGL ES-CM 1.1 fake"; /* GL_VERSION */
#else
    case 0x1F02: return "OpenGL ES 3.2 fake";
    case 0x8B8C: return "OpenGL ES GLSL ES 3.20 fake"; /* GL_SHADING_LANGUAGE_VERSION */
#endif
    case 0x1F03: return "";                      /* GL_EXTENSIONS */
    }
    return NULL;
}

const char* fk_gl_stringi(unsigned name, unsigned index)
{
    /* Overwritten by the next successful call, so the caller must copy a name it wants to keep. */
    static char token[256];
    if (name != 0x1F03)
        return NULL;
    const char* s = fk_gl_string(name);
    unsigned i = 0;
    while (s && *s) {
        /* Runs of spaces count as one separator: index 1 of "GL_A  GL_B" is GL_B. An index past
           the last name ends the loop and gives NULL. */
        while (*s == ' ')
            ++s;
        if (!*s)
            break;
        const char* end = strchr(s, ' ');
        size_t n = end ? (size_t)(end - s) : strlen(s);
        if (i++ == index) {
            if (n >= sizeof token)
                n = sizeof token - 1;
            memcpy(token, s, n);
            token[n] = 0;
            return token;
        }
        s += n;
    }
    return NULL;
}

/* Mapped ranges stay valid until the next reset; a player copying into the
 * mapping gets real memory. */
static void** g_maps;
static int g_mapCount;

void* fk_map_range(const char* fn, long long length)
{
    long long v;
    /* Only a scripted 0 has an effect: it plays a failed mapping. */
    if (fk_next_int(fn, &v) && v == 0)
        return NULL;
    /* Empty, negative and over 1 GiB lengths are refused before the cast to size_t. */
    if (length <= 0 || length > (1LL << 30))
        return NULL;
    void* p = calloc(1, (size_t)length);
    g_maps = (void**)realloc(g_maps, sizeof(void*) * (size_t)(g_mapCount + 1));
    /* The table owns the block, so callers must not free it. */
    g_maps[g_mapCount++] = p;
    return p;
}

/* ---- reset --------------------------------------------------------------- */

__attribute__((weak)) void fk_egl_reset(void);

/* Forgets counters, handles, names and the script; the next call reloads the
 * script. For tests that load the fakes into their own process. */
FK_EXPORT void GxFakeReset(void)
{
    fk_script_free();
    g_scriptLoaded = 0;
    g_crashKnown = 0;
    /* g_crash pointed into the script text freed above, so it has to go together with it. */
    g_crash = NULL;
    for (int i = 0; i < g_counterCount; ++i)
        free(g_counters[i].name);
    free(g_counters);
    g_counters = NULL;
    g_counterCount = 0;
    for (int i = 0; i < g_locCount; ++i)
        free(g_locs[i].key);
    free(g_locs);
    g_locs = NULL;
    g_locCount = 0;
    for (int i = 0; i < g_mapCount; ++i)
        free(g_maps[i]);
    free(g_maps);
    g_maps = NULL;
    g_mapCount = 0;
    memset(g_viewport, 0, sizeof g_viewport);
    fkc_reset();
    /* The weak reference is null in a library linked without an fk_egl_reset, and the test then
       skips the call. */
    if (fk_egl_reset)
        fk_egl_reset();
}
