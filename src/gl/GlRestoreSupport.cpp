/*
 * Resolves recorded names through caller-supplied map functions and compares buffer stores without
 * reading their bytes.
 */
#include "gl/GlRestoreSupport.h"

u32 GetOrGenLiveName(u32 recorded, u32 (*get)(u32), void (*set)(u32, u32), void(GL_APIENTRYP gen)(GLsizei, GLuint*))
{
    u32 live = get(recorded);
    if (live == kRestoreNoName) {
        live = 0;
        // Without gen, 0 is still handed to set as the live name.
        if (gen)
            gen(1, &live);
        set(recorded, live);
    }
    return live;
}

bool SameBufferStore(const CBufferRecord& a, const CBufferRecord& b)
{
    if (a.data != b.data)
        return false;
    return a.data != nullptr || (a.size == b.size && a.usage == b.usage);
}
