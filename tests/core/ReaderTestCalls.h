#pragma once
// Call classes and a call factory for the reader and model tests: one small
// class per API base, each with an optional value that its state hook writes
// into a field of the tracked state, so tests can see which calls were applied
// and what each snapshot holds.
//
// Payloads (write them with the helpers below):
//   EGL 1001-1200:  EGLint error [, u32 value]        hook: boundApi = value
//   ES2 2001-2142:  GLenum error [, u32 op, u32 arg]  hook: see Es2Op
//   ES3 5001-5246:  GLenum error [, u32 value]        hook: viewport[1] = value
//   ES1 3001-3145:  GLenum error [, u32 value]        hook: alphaFunc = value
//   Ext 4001-4239:  GLenum error, GLubyte api [, u32 value]
//                   hook (api 1): ES1 alphaFunc; UpdateState2 (api 2): ES2 viewport[2]
//   1098 throws the text "Undefined Es Type in record library"; 1099 throws
//   std::logic_error (a string longer than its record).
#include <string>
#include <vector>

#include "support/TraceWriter.h"
#include "core/Trace.h"
#include "core/TraceReader.h"
#include "egl/EglCall.h"
#include "ext/ExtCall.h"
#include "gles1/Es1Call.h"
#include "gles2/Es2Call.h"
#include "gles3/Es3Call.h"
#include "state/EglAnalysisState.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace readertest {

// Bytes of recorded client data that op kOwnedBuffer copies into its record.
inline const std::vector<u8>& BufferBytes()
{
    static const std::vector<u8> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return bytes;
}

enum Es2Op : u32 {
    kViewport = 1,     // viewport[0] = arg
    kOwnedBuffer = 2,  // buffer arg holding its own copy of BufferBytes()
    kShader = 3,       // shader arg sourced by this call (sourceCall = its 0-based index)
};

inline u32 ReadOptional(CTrace& trace)
{
    TuintType<21> value;
    if (trace.GetPayloadLeft() >= 4)
        trace >> value;
    return value.GetValue();
}

class CTestEglCall : public CEglCall
{
public:
    explicit CTestEglCall(CTrace& trace) : CEglCall(trace) { m_value = ReadOptional(trace); }
    const char* GetName() const override { return m_id == 1022 ? "eglSwapBuffers" : "eglTest"; }
    void Visit(CCallInfo* info, bool withData) override
    {
        CEglCall::Visit(info, withData);
        info->AddField("value", &m_value, false);
    }
    bool UpdateState(CEglAnalysisState* state) override
    {
        state->boundApi = m_value.GetValue();
        return true;
    }
    TuintType<21> m_value;
};

class CTestEs2Call : public CEs2Call
{
public:
    explicit CTestEs2Call(CTrace& trace) : CEs2Call(trace), m_index(trace.CurrentCallNumber())
    {
        m_op = ReadOptional(trace);
        m_arg = ReadOptional(trace);
    }
    const char* GetName() const override { return "glTestEs2"; }
    bool UpdateState(CEs2AnalysisState* state) override
    {
        switch (m_op) {
        case kViewport:
            state->viewport[0] = static_cast<i32>(m_arg);
            break;
        case kOwnedBuffer: {
            CBufferRecord* buffer = state->buffers.GetOrInsert(m_arg);
            *buffer = CBufferRecord(m_arg, 0x8892, BufferBytes().data(), 16, 0x88E4, false, 16);
            break;
        }
        case kShader: {
            CEs2ShaderRecord* shader = state->shaders.GetOrInsert(m_arg);
            shader->shader = m_arg;
            shader->source = "recorded";
            shader->sourceCall = m_index;
            break;
        }
        default:
            break;
        }
        return true;
    }
    u32 m_index;
    u32 m_op;
    u32 m_arg;
};

class CTestEs3Call : public CEs3Call
{
public:
    explicit CTestEs3Call(CTrace& trace) : CEs3Call(trace) { m_value = ReadOptional(trace); }
    const char* GetName() const override { return "glTestEs3"; }
    bool UpdateState(CEs2AnalysisState* state) override
    {
        state->viewport[1] = static_cast<i32>(m_value);
        return true;
    }
    u32 m_value;
};

class CTestEs1Call : public CEs1Call
{
public:
    explicit CTestEs1Call(CTrace& trace) : CEs1Call(trace) { m_value = ReadOptional(trace); }
    const char* GetName() const override { return "glTestEs1"; }
    bool UpdateState(CEs1AnalysisState* state) override
    {
        state->alphaFunc = m_value;
        return true;
    }
    u32 m_value;
};

class CTestExtCall : public CExtCall
{
public:
    explicit CTestExtCall(CTrace& trace) : CExtCall(trace) { m_value = ReadOptional(trace); }
    const char* GetName() const override { return "glTestExt"; }
    bool UpdateState(CEs1AnalysisState* state) override
    {
        state->alphaFunc = m_value;
        return true;
    }
    bool UpdateState2(CEs2AnalysisState* state) override
    {
        state->viewport[2] = static_cast<i32>(m_value);
        return true;
    }
    u32 m_value;
};

inline CApiCall* TestFactory(CTrace& trace, u16 id)
{
    if (id == 1098) {
        trace.GetTypeSize(120);
        return nullptr;
    }
    if (id == 1099) {
        CDulmString text;
        trace >> text;
        return nullptr;
    }
    if (id >= 1001 && id <= 1200)
        return new CTestEglCall(trace);
    if (id >= 2001 && id <= 2142)
        return new CTestEs2Call(trace);
    if (id >= 5001 && id <= 5246)
        return new CTestEs3Call(trace);
    if (id >= 3001 && id <= 3145)
        return new CTestEs1Call(trace);
    if (id >= 4001 && id <= 4239)
        return new CTestExtCall(trace);
    return nullptr;
}

// ---- payloads ---------------------------------------------------------------------

inline PayloadBuilder Egl(const TraceWriter& w, u32 value)
{
    PayloadBuilder p = w.Payload();
    p.I32(kTypeEGLint, 0x3000).U32(kTypeGLuint, value);
    return p;
}

inline PayloadBuilder Es2(const TraceWriter& w, u32 op, u32 arg, u32 error = 0)
{
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, error).U32(kTypeGLuint, op).U32(kTypeGLuint, arg);
    return p;
}

inline PayloadBuilder Gl(const TraceWriter& w, u32 value, u32 error = 0)
{
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, error).U32(kTypeGLuint, value);
    return p;
}

inline PayloadBuilder Ext(const TraceWriter& w, u8 api, u32 value)
{
    PayloadBuilder p = w.Payload();
    p.U32(kTypeGLenum, 0).U32(kTypeGLubyte, api).U32(kTypeGLuint, value);
    return p;
}

// Records of real EGL calls (layouts of trace version 10 and later).
inline PayloadBuilder EglGetError(const TraceWriter& w)
{
    PayloadBuilder p = w.Payload();
    p.I32(kTypeEGLint, 0x3000).I32(kTypeEGLint, 0x3000);
    return p;
}

inline PayloadBuilder EglGetCurrentContext(const TraceWriter& w, u32 context)
{
    PayloadBuilder p = w.Payload();
    p.I32(kTypeEGLint, 0x3000).U32(kTypeEGLContext, context);
    return p;
}

inline PayloadBuilder EglSwapBuffers(const TraceWriter& w, u32 frame)
{
    PayloadBuilder p = w.Payload();
    p.I32(kTypeEGLint, 0x3000).U32(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, 1).U32(kTypeEGLSurface, 2);
    p.U32(kTypeGLuint, frame).U32(kTypeGLuint, 640).U32(kTypeGLuint, 480).Block(0, {});
    return p;
}

inline TraceHeader::Blob MakeBlob(u32 number, const std::string& text)
{
    TraceHeader::Blob blob;
    blob.callNumber = number;
    blob.data.assign(text.begin(), text.end());
    return blob;
}

// Routes the reader to TestFactory for the life of the object.
class CScopedTestFactory
{
public:
    CScopedTestFactory() { CTraceReader::SetCallFactory(&TestFactory); }
    ~CScopedTestFactory() { CTraceReader::SetCallFactory(nullptr); }
};

} // namespace readertest
