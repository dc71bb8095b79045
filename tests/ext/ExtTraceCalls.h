/*
 * Writes extension-call records into a trace through a writer owned by the caller, which must
 * outlive the helper. Each method builds its own fields from an empty payload, then hands them to
 * one shared step that puts the error and API in front and writes the record at once. Records
 * therefore land in the trace in the order of the calls, and chained calls read in trace order.
 */
#pragma once
// Extension records for traces made by the test writer: each begins with the
// recorded error and the API it was made on (1 ES1, 2 ES2), then its return
// value where it has one, then its fields.
#include <vector>

#include "support/TraceWriter.h"

namespace exttrace {

const u32 kFramebuffer = 0x8D40;
const u32 kRenderbuffer = 0x8D41;
const u32 kWriteOnly = 0x88B9;

class ExtCalls
{
public:
    ExtCalls(TraceWriter& writer, u32 api) : m_w(writer), m_api(api) {}

    ExtCalls& Call(u16 id, const PayloadBuilder& fields)
    {
        PayloadBuilder p = m_w.Payload();
        // The error is fixed at 0, so a call recorded with an error cannot be made through this
        // class.
        p.U32(kTypeGLenum, 0).U32(kTypeGLubyte, m_api).Append(fields);
        m_w.Call(id, p);
        return *this;
    }
    PayloadBuilder Fields() const { return m_w.Payload(); }

    // The returned pointer comes first, ahead of the arguments. UnmapBuffer stores its bytes under
    // the same address, 0x7000, so the two records agree.
    ExtCalls& MapBuffer(u32 target) { return Call(4004, Fields().Pointer(0x7000).U32(kTypeGLenum, target).U32(kTypeGLenum, kWriteOnly)); }
    ExtCalls& UnmapBuffer(u32 target, const std::vector<u8>& bytes)
    {
        return Call(4005, Fields().U32(kTypeGLboolean, 1).U32(kTypeGLenum, target).Block(0x7000, bytes));
    }
    ExtCalls& Names(u16 id, const std::vector<u32>& names)
    {
        // The count is taken from the list, so {3, 4} is written as 2 followed by both names.
        return Call(id, Fields().I32(kTypeGLsizei, static_cast<i32>(names.size())).ArrayU32(kTypeGLuint, 0x1000, names));
    }
    ExtCalls& GenFramebuffers(const std::vector<u32>& names) { return Names(4024, names); }
    ExtCalls& GenRenderbuffers(const std::vector<u32>& names) { return Names(4018, names); }
    ExtCalls& BindFramebuffer(u32 name) { return Call(4022, Fields().U32(kTypeGLenum, kFramebuffer).U32(kTypeGLuint, name)); }
    ExtCalls& BindRenderbuffer(u32 name) { return Call(4016, Fields().U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLuint, name)); }
    ExtCalls& RenderbufferStorage(u32 format, i32 width, i32 height)
    {
        return Call(4019, Fields().U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLenum, format).I32(kTypeGLsizei, width)
                              .I32(kTypeGLsizei, height));
    }
    ExtCalls& FramebufferTexture2D(u32 attachment, u32 textarget, u32 texture)
    {
        return Call(4026, Fields().U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, attachment)
                              .U32(kTypeGLenum, textarget).U32(kTypeGLuint, texture).I32(kTypeGLint, 0));
    }
    ExtCalls& FramebufferRenderbuffer(u32 attachment, u32 renderbuffer)
    {
        return Call(4027, Fields().U32(kTypeGLenum, kFramebuffer).U32(kTypeGLenum, attachment)
                              .U32(kTypeGLenum, kRenderbuffer).U32(kTypeGLuint, renderbuffer));
    }

private:
    TraceWriter& m_w;
    u32 m_api;
};

}  // namespace exttrace
