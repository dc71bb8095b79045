/*
 * Finds a live EGL config to stand in for one named in the recording, and logs what a config
 * offers. The search goes from strict to loose: the pair already mapped, the recorded attributes,
 * a rebuilt list relaxed step by step, a bare list, then whatever config the display returns
 * first. The first hit is stored in the handle map under the display and the recorded handle, so
 * later lookups skip the search. A config found by relaxing is also dumped attribute by attribute.
 * If even the last step yields nothing, the search throws.
 */
#include <cstdint>
#include <vector>

#include "core/DulmString.h"
#include "core/EglHandleMap.h"
#include "core/Log.h"
#include "gl/EglHost.h"
#include "state/AttribArray.h"

namespace {

// Attributes worth matching, in the order the rebuilt list gives them.
const EGLint kKeptAttribs[] = {
    EGL_STENCIL_SIZE,           EGL_DEPTH_SIZE,           EGL_BUFFER_SIZE,
    EGL_LUMINANCE_SIZE,         EGL_BLUE_SIZE,            EGL_GREEN_SIZE,
    EGL_RED_SIZE,               EGL_ALPHA_SIZE,           EGL_ALPHA_MASK_SIZE,
    EGL_SAMPLE_BUFFERS,         EGL_SAMPLES,              EGL_SURFACE_TYPE,
    EGL_COLOR_BUFFER_TYPE,      EGL_LEVEL,                EGL_CONFORMANT,
    EGL_TRANSPARENT_BLUE_VALUE, EGL_TRANSPARENT_GREEN_VALUE, EGL_TRANSPARENT_RED_VALUE,
    EGL_TRANSPARENT_TYPE,       EGL_MAX_SWAP_INTERVAL,    EGL_MIN_SWAP_INTERVAL,
    EGL_BIND_TO_TEXTURE_RGBA,   EGL_BIND_TO_TEXTURE_RGB,  EGL_CONFIG_CAVEAT,
    EGL_NATIVE_VISUAL_TYPE,
};
// A compile-time constant, because it also sizes the lastAt array. The order of the table matters:
// relaxing starts at the end of the rebuilt list, so the swap, texture and transparency entries
// give way first and EGL_STENCIL_SIZE is reached last.
const int kKeptCount = sizeof(kKeptAttribs) / sizeof(kKeptAttribs[0]);

// Position in the kept table, or -1 for an attribute that the rebuilt list leaves out, such as
// EGL_NATIVE_RENDERABLE.
int KeptIndex(EGLint attrib)
{
    for (int k = 0; k < kKeptCount; ++k)
        if (kKeptAttribs[k] == attrib)
            return k;
    return -1;
}

// Outcome of one config query. The defaults count as a failure, so a fresh object never passes for
// a found config.
struct SAttempt
{
    EGLConfig config = 0;
    EGLBoolean result = EGL_FALSE;
    EGLint count = 0;
    EGLint error = EGL_SUCCESS;

    // All three are needed: eglChooseConfig returns EGL_TRUE with a count of 0 when the list is
    // valid but no config matches it.
    bool Succeeded() const { return error == EGL_SUCCESS && result == EGL_TRUE && count != 0; }
};

// Asks for a single config, the first in EGL's own sort order, so count comes back as 0 or 1. The
// error is read straight after the call because the next EGL call would replace it.
SAttempt Choose(SEglHost* host, EGLDisplay display, const EGLint* list)
{
    SAttempt a;
    a.result = host->eglChooseConfig(display, list, &a.config, 1, &a.count);
    a.error = host->eglGetError();
    return a;
}

void Message(const CDulmString& text) { LogMessage(text.c_str()); }

// Configs are pointers here: printed in full, in decimal.
long long ConfigNumber(EGLConfig config) { return (long long)(intptr_t)config; }

}  // namespace

// Returns 0 only when there is no attribute list to match against. That result is not stored in
// the map, so a later call for the same handle that does bring a list can still succeed.
EGLConfig CEglHandleMap::MatchConfig(EGLDisplay display, u64 recordedConfig, const EGLint* attribs, u32 count)
{
    if (EGLConfig cached = FindConfig(display, recordedConfig))
        return cached;
    // Recorded lists may lack their EGL_NONE: only a bounded, terminated copy is used.
    CAttribArray copy(attribs, count);
    const EGLint* recorded = copy.GetData();
    if (!recorded || recorded[0] == EGL_NONE)
        return 0;

    // EGL selects by EGL_CONFIG_ID alone, and the recorded ID names a config of
    // the recording machine: left in, it would pick an unrelated live config.
    std::vector<EGLint> asRecorded;
    // Steps by whole pairs, so only a key can end the walk. EGL_NONE is also a legal value, as in
    // EGL_CONFIG_CAVEAT, EGL_NONE, and must not stop it.
    for (u32 i = 0; recorded[i] != EGL_NONE; i += 2) {
        if (recorded[i] == EGL_CONFIG_ID)
            continue;
        asRecorded.push_back(recorded[i]);
        asRecorded.push_back(recorded[i + 1]);
    }
    // If EGL_CONFIG_ID was the sole attribute, the list is now just EGL_NONE and EGL selects by
    // its default criteria.
    asRecorded.push_back(EGL_NONE);

    SEglHost* host = GetEglHost();
    SAttempt a = Choose(host, display, asRecorded.data());
    if (a.Succeeded()) {
        AddConfig(display, recordedConfig, a.config);
        return a.config;
    }
    Message(FormatString("Original EGLConfig is not valid (%d), attempting to find a similar valid config. Error: "
                         "0x%x Return value=%d Comfigs found=%d",
                         (int)(u32)recordedConfig, a.error, (int)a.result, a.count));

    // Last occurrence of each kept attribute, and the renderable type apart.
    int lastAt[kKeptCount];
    // -1 marks an attribute that was not recorded; 0 cannot, since it is the index of the first
    // pair.
    for (int k = 0; k < kKeptCount; ++k)
        lastAt[k] = -1;
    EGLint renderable = 0;
    // Set by any recorded surface type of exactly 5 (window and pbuffer bits), even if a later
    // pair overrides it in lastAt. Only the bare list uses it.
    bool surfaceType5 = false;
    for (u32 i = 0; recorded[i] != EGL_NONE; i += 2) {
        EGLint attrib = recorded[i];
        if (attrib == EGL_RENDERABLE_TYPE) {
            renderable = recorded[i + 1];
            continue;
        }
        if (attrib == EGL_SURFACE_TYPE && recorded[i + 1] == 5)
            surfaceType5 = true;
        int k = KeptIndex(attrib);
        // A repeated attribute keeps its last pair: EGL_RED_SIZE with 8 at index 0 and 5 at index
        // 4 leaves lastAt at 4, so 5 goes into the rebuilt list.
        if (k >= 0)
            lastAt[k] = (int)i;
    }
    // Reduces larger masks to the ES2 bit alone: 5 (ES and ES2) and 8 (desktop GL) both become 4,
    // while 1 to 4 stay as recorded.
    if (renderable > 4)
        renderable = 4;

    // The renderable pair goes first, the rest in table order. Recorded red 8, depth 24 and
    // renderable 4 give renderable 4, depth 24, red 8, so c is 6 and lowest is 2. The loop below
    // then starts at i = 4 and tries depth 24 with red 8; red drops to 1, and the pass at i = 2
    // tries depth 24 with red 1.
    std::vector<EGLint> rebuilt;
    if (renderable != 0) {
        rebuilt.push_back(EGL_RENDERABLE_TYPE);
        rebuilt.push_back(renderable);
    }
    for (int k = 0; k < kKeptCount; ++k) {
        if (lastAt[k] >= 0) {
            rebuilt.push_back(kKeptAttribs[k]);
            rebuilt.push_back(recorded[lastAt[k] + 1]);
        }
    }
    int c = (int)rebuilt.size();
    rebuilt.push_back(EGL_NONE);
    // Start of the first pair that may be relaxed, past the renderable pair if there is one. With
    // no kept attributes the loop does not run and the bare list is next.
    int lowest = renderable != 0 ? 2 : 0;

    // Relax the pairs one at a time from the end; the renderable pair never is.
    for (int i = c - 2; i >= lowest; i -= 2) {
        // Tried before anything is changed, so the first pass uses the rebuilt list with its
        // recorded values.
        a = Choose(host, display, rebuilt.data());
        if (a.Succeeded()) {
            Message(FormatString("\n Valid config found. Using config: %lld", ConfigNumber(a.config)));
            DumpConfig(a.config, display);
            AddConfig(display, recordedConfig, a.config);
            return a.config;
        }
        // The reference stays valid because the list is only edited in place here, never grown.
        EGLint& value = rebuilt[i + 1];
        switch (rebuilt[i]) {
        case EGL_BUFFER_SIZE:
        case EGL_RED_SIZE:
        case EGL_GREEN_SIZE:
        case EGL_BLUE_SIZE:
        case EGL_ALPHA_SIZE:
        case EGL_DEPTH_SIZE:
        case EGL_STENCIL_SIZE:
        case EGL_SAMPLES:
        case EGL_LUMINANCE_SIZE:
            // EGL treats these as minimums, so 1 accepts any nonzero size. A recorded 0 or
            // EGL_DONT_CARE (-1) is already as loose or looser and stays.
            if (value > 1)
                value = 1;
            break;
        case EGL_SAMPLE_BUFFERS:
            value = 0;
            break;
        case EGL_SURFACE_TYPE:
            // EGL requires every bit asked for, so fewer bits match more configs: 5 and 7 both
            // become 4, the window bit.
            if (value > 4)
                value &= EGL_WINDOW_BIT;
            break;
        case EGL_ALPHA_MASK_SIZE:
            if (renderable == 2)
                rebuilt[i] = EGL_NONE;
            else
                value = 0;
            break;
        default:
            // EGL_NONE in the key slot ends the list here, so this pair drops out together with
            // the ones after it, which were relaxed on earlier passes.
            rebuilt[i] = EGL_NONE;
            break;
        }
    }

    Message(CDulmString("Could not determine equivalent EGLConfig: Using bare config\n"));
    std::vector<EGLint> bare;
    bare.push_back(EGL_SURFACE_TYPE);
    // 5 asks for window and pbuffer support, 4 for window support alone.
    bare.push_back(surfaceType5 ? 5 : 4);
    if (renderable != 0) {
        bare.push_back(EGL_RENDERABLE_TYPE);
        bare.push_back(renderable);
    }
    bare.push_back(EGL_BUFFER_SIZE);
    bare.push_back(24);
    bare.push_back(EGL_NONE);

    a = Choose(host, display, bare.data());
    if (!(a.Succeeded() && a.count > 0)) {
        Message(CDulmString("Bare config not valid, getting any available configs...\n"));
        // Cleared so that nothing from the failed bare attempt can be taken for the result of this
        // query, which has no criteria at all.
        a = SAttempt();
        a.result = host->eglGetConfigs(display, &a.config, 1, &a.count);
        a.error = host->eglGetError();
        if (!a.Succeeded()) {
            Message(CDulmString("Could not find any valid EGLConfigs. Please try a different playback platform.\n"));
            // Thrown as a const char*, a type main has its own handler for: it logs the text and
            // exits with status 1.
            throw "Impossible to create a proper EGL Context";
        }
    }
    // Reached from both the bare list and the unfiltered query. It is stored under the same pair
    // that FindConfig is asked for at the top.
    AddConfig(display, recordedConfig, a.config);
    return a.config;
}

namespace {

void Line(const char* text) { LogMessage(text); }
void Value(const char* format, EGLint value) { LogMessage(FormatString(format, value).c_str()); }

// Logs the name paired with value, or value itself through otherwise, a format that must take
// exactly one int. Both arrays need at least n entries in matching order.
void NamedValue(EGLint value, const EGLint* values, const char* const* names, int n, const char* otherwise)
{
    for (int k = 0; k < n; ++k) {
        if (values[k] == value) {
            Line(names[k]);
            return;
        }
    }
    Value(otherwise, value);
}

void BoolValue(EGLint value)
{
    static const EGLint values[] = {EGL_DONT_CARE, EGL_TRUE, EGL_FALSE};
    static const char* const names[] = {"EGL_DONT_CARE", "EGL_TRUE", "EGL_FALSE"};
    NamedValue(value, values, names, 3, "%d (Undefined)");
}

// One message for each known bit that is set: 5 logs the ES and ES2 names, 0 logs nothing.
void ApiBits(EGLint value)
{
    static const EGLint bits[] = {EGL_OPENGL_ES_BIT, EGL_OPENVG_BIT, EGL_OPENGL_ES2_BIT, EGL_OPENGL_BIT};
    static const char* const names[] = {"EGL_OPENGL_ES_BIT ", "EGL_OPENVG_BIT ", "EGL_OPENGL_ES2_BIT ",
                                        "EGL_OPENGL_BIT "};
    for (int k = 0; k < 4; ++k)
        if (value & bits[k])
            Line(names[k]);
}

}  // namespace

// Relies on the EGL attribute numbers being nearly consecutive: it counts from EGL_BUFFER_SIZE to
// EGL_CONFORMANT instead of keeping a list. The few numbers in between that are no config
// attribute are queried too, but fall to the default case.
void CEglHandleMap::DumpConfig(EGLConfig config, EGLDisplay display)
{
    SEglHost* host = GetEglHost();
    Message(FormatString("\n Final Config: %lld", ConfigNumber(config)));

    static const char* const sizeNames[] = {"EGL_BUFFER_SIZE=%d", "EGL_ALPHA_SIZE=%d", "EGL_BLUE_SIZE=%d",
                                            "EGL_GREEN_SIZE=%d",  "EGL_RED_SIZE=%d",   "EGL_DEPTH_SIZE=%d",
                                            "EGL_STENCIL_SIZE=%d"};
    for (EGLint attrib = EGL_BUFFER_SIZE; attrib <= EGL_CONFORMANT; ++attrib) {
        // Reset for each attribute, so a query that writes nothing shows 0 rather than the
        // previous attribute's value.
        EGLint value = 0;
        host->eglGetConfigAttrib(display, config, attrib, &value);
        switch (attrib) {
        case EGL_BUFFER_SIZE:
        case EGL_ALPHA_SIZE:
        case EGL_BLUE_SIZE:
        case EGL_GREEN_SIZE:
        case EGL_RED_SIZE:
        case EGL_DEPTH_SIZE:
        case EGL_STENCIL_SIZE:
            // sizeNames must follow the numeric order of the enums: EGL_DEPTH_SIZE is five above
            // EGL_BUFFER_SIZE and picks entry 5.
            Value(sizeNames[attrib - EGL_BUFFER_SIZE], value);
            break;
        case EGL_CONFIG_CAVEAT: {
            static const EGLint values[] = {EGL_NONE, EGL_SLOW_CONFIG, EGL_NON_CONFORMANT_CONFIG};
            static const char* const names[] = {"EGL_NONE", "EGL_SLOW_CONFIG", "EGL_NON_CONFORMANT_CONFIG"};
            Line("EGL_CONFIG_CAVEAT=");
            NamedValue(value, values, names, 3, "%d (Undefined)");
            break;
        }
        case EGL_CONFIG_ID: Value("EGL_CONFIG_ID=%d", value); break;
        case EGL_LEVEL: Value("EGL_LEVEL=%d", value); break;
        case EGL_MAX_PBUFFER_HEIGHT: Value("EGL_MAX_PBUFFER_HEIGHT=%d", value); break;
        case EGL_MAX_PBUFFER_PIXELS: Value("EGL_MAX_PBUFFER_PIXELS=%d", value); break;
        case EGL_MAX_PBUFFER_WIDTH: Value("EGL_MAX_PBUFFER_WIDTH=%d", value); break;
        case EGL_NATIVE_RENDERABLE:
            Line("EGL_NATIVE_RENDERABLE=");
            BoolValue(value);
            break;
        case EGL_NATIVE_VISUAL_ID: Value("EGL_NATIVE_VISUAL_ID=%d", value); break;
        case EGL_NATIVE_VISUAL_TYPE: {
            static const EGLint values[] = {EGL_NONE, EGL_DONT_CARE};
            static const char* const names[] = {"EGL_NONE", "EGL_DONT_CARE"};
            Line("EGL_NATIVE_VISUAL_TYPE=");
            // Visual types are defined by the platform, so an unlisted number is logged plainly,
            // without the "Undefined" note.
            NamedValue(value, values, names, 2, "%d");
            break;
        }
        case EGL_SAMPLES: Value("EGL_SAMPLES=%d", value); break;
        case EGL_SAMPLE_BUFFERS: Value("EGL_SAMPLE_BUFFERS=%d", value); break;
        case EGL_SURFACE_TYPE: {
            static const EGLint bits[] = {EGL_PBUFFER_BIT,
                                          EGL_PIXMAP_BIT,
                                          EGL_WINDOW_BIT,
                                          EGL_VG_COLORSPACE_LINEAR_BIT,
                                          EGL_VG_ALPHA_FORMAT_PRE_BIT,
                                          EGL_MULTISAMPLE_RESOLVE_BOX_BIT,
                                          EGL_SWAP_BEHAVIOR_PRESERVED_BIT};
            static const char* const names[] = {"EGL_PBUFFER_BIT ",
                                                "EGL_PIXMAP_BIT ",
                                                "EGL_WINDOW_BIT ",
                                                "EGL_VG_COLORSPACE_LINEAR_BIT ",
                                                "EGL_VG_ALPHA_FORMAT_PRE_BIT ",
                                                "EGL_MULTISAMPLE_RESOLVE_BOX_BIT ",
                                                "EGL_SWAP_BEHAVIOR_PRESERVED_BIT "};
            Line("EGL_SURFACE_TYPE=");
            // The value is a mask, so several names may follow the label: 5 logs the pbuffer and
            // window bits.
            for (int k = 0; k < 7; ++k)
                if (value & bits[k])
                    Line(names[k]);
            break;
        }
        case EGL_TRANSPARENT_TYPE: {
            static const EGLint values[] = {EGL_NONE, EGL_TRANSPARENT_RGB};
            static const char* const names[] = {"EGL_NONE", "EGL_TRANSPARENT_RGB"};
            Line("EGL_TRANSPARENT_TYPE=");
            NamedValue(value, values, names, 2, "%d (Undefined)");
            break;
        }
        case EGL_TRANSPARENT_BLUE_VALUE:
        case EGL_TRANSPARENT_GREEN_VALUE:
        case EGL_TRANSPARENT_RED_VALUE: {
            static const char* const labels[] = {"EGL_TRANSPARENT_BLUE_VALUE=", "EGL_TRANSPARENT_GREEN_VALUE=",
                                                 "EGL_TRANSPARENT_RED_VALUE="};
            static const EGLint values[] = {EGL_DONT_CARE};
            static const char* const names[] = {"EGL_DONT_CARE"};
            // The blue, green and red enums are consecutive in that order, and the labels must
            // keep it.
            Line(labels[attrib - EGL_TRANSPARENT_BLUE_VALUE]);
            NamedValue(value, values, names, 1, "%d");
            break;
        }
        case EGL_BIND_TO_TEXTURE_RGB:
            Line("EGL_BIND_TO_TEXTURE_RGB=");
            BoolValue(value);
            break;
        case EGL_BIND_TO_TEXTURE_RGBA:
            Line("EGL_BIND_TO_TEXTURE_RGBA=");
            BoolValue(value);
            break;
        case EGL_MIN_SWAP_INTERVAL: Value("EGL_MIN_SWAP_INTERVAL=%d", value); break;
        case EGL_MAX_SWAP_INTERVAL: Value("EGL_MAX_SWAP_INTERVAL=%d", value); break;
        case EGL_LUMINANCE_SIZE: Value("EGL_LUMINANCE_SIZE=%d", value); break;
        case EGL_ALPHA_MASK_SIZE: Value("EGL_ALPHA_MASK_SIZE=%d", value); break;
        case EGL_COLOR_BUFFER_TYPE: {
            static const EGLint values[] = {EGL_RGB_BUFFER, EGL_LUMINANCE_BUFFER};
            static const char* const names[] = {"EGL_RGB_BUFFER", "EGL_LUMINANCE_BUFFER"};
            Line("EGL_COLOR_BUFFER_TYPE=");
            NamedValue(value, values, names, 2, "%d (Undefined)");
            break;
        }
        case EGL_RENDERABLE_TYPE:
            Line("EGL_RENDERABLE_TYPE=");
            ApiBits(value);
            break;
        case EGL_CONFORMANT:
            Line("EGL_CONFORMANT=");
            ApiBits(value);
            break;
        default:
            break;
        }
        // 0x3030, EGL_NONE and EGL_MATCH_NATIVE_PIXMAP print nothing at all.
        if (attrib != 0x3030 && attrib != EGL_NONE && attrib != EGL_MATCH_NATIVE_PIXMAP)
            Line("\n");
    }
    Line("\n");
}
