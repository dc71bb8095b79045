/*
 * Builds calls from byte records and checks what they read and what they show to a visitor.
 * CTraceOverBytes turns the bytes into a trace; the base constructor of a call takes the head of
 * the record, and the leaf constructor goes on from there with its own values. Visit then hands
 * pointers to these values to a CCallInfo, either the recording one here, which logs each
 * operation, or CGenCallInfo, which collects them for display. The values stay in the call, so it
 * must outlive the use of the pointers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelTestUtil.h"
#include "egl/EglCall.h"
#include "ext/ExtCall.h"
#include "gles1/Es1Call.h"
#include "gles2/Es2Call.h"
#include "gles3/Es3Call.h"
#include "model/CallInfo.h"

namespace {

using namespace modeltest;

// A leaf as the generated families write them: return value, parameters, then a
// playback-only field shown only when data fields are asked for.
class CEs2_glTestDraw_v1 : public CEs2Call
{
public:
    // The base has already read the recorded error, so the reads here start at the return value.
    // Nothing in the record names a field: the order of the reads must match the order of the
    // bytes in DrawPayload.
    explicit CEs2_glTestDraw_v1(CTrace& trace) : CEs2Call(trace)
    {
        trace >> m_return >> m_mode >> m_first >> m_count;
        // Just one of the two forms is in the record. The other member keeps its initial value,
        // and the alignment follows in both cases.
        if (trace.IsRecordedWithData())
            trace >> m_indices;
        else
            trace >> m_indicesPointer;
        trace >> m_alignment;
    }

    void Visit(CCallInfo* info, bool withData) override
    {
        // The base sends the call, the API name and the error, so it goes first to keep these
        // ahead of the fields.
        CEs2Call::Visit(info, withData);
        info->SetReturn(&m_return);
        info->AddField("mode", &m_mode, false);
        info->AddField("first", &m_first, false);
        info->AddField("count", &m_count, false);
        // Picks the member that the constructor read, so the parameter keeps its name and its
        // position, 3, in both forms.
        info->AddField("indices", RecordedForm(m_indices, m_indicesPointer), false);
        // Data fields must come after the parameters, because the texts of a call are taken from
        // the first positions, as many as there are parameters.
        if (withData)
            info->AddField("alignment", &m_alignment, true);
    }

    GX_CALL_IDENTITY("glTestDraw", 2999, "Draw")

    TGLboolean m_return;
    TGLBeginMode m_mode;
    TintType<17> m_first;
    TintType<18> m_count;
    TuintType<21> m_indices;     // stands in for a data-carrying form
    TPointer m_indicesPointer;
    TintType<17> m_alignment;
};

// A leaf without return value or fields.
template <typename Base>
class CBareCall : public Base
{
public:
    // Reads nothing of its own, so the position in the trace after construction shows how much the
    // base took.
    explicit CBareCall(CTrace& trace) : Base(trace) {}
    GX_CALL_IDENTITY("glBare", 1, "Other")
};

// A leaf whose float parameter can fail to read.
class CEs2_glTestFloat_v1 : public CEs2Call
{
public:
    // The integer comes first, so a failure on the float happens with the base and one value
    // already read.
    explicit CEs2_glTestFloat_v1(CTrace& trace) : CEs2Call(trace) { trace >> m_first >> m_value; }
    GX_CALL_IDENTITY("glTestFloat", 2998, "Other")
    TintType<17> m_first;
    TfloatType<22> m_value;
};

// Writes down every visitor operation in order.
class CRecordingInfo : public CCallInfo
{
public:
    void Clear() override { m_log.push_back("Clear"); }
    void SetCall(CApiCall* call) override { m_log.push_back(std::string("SetCall ") + call->GetName()); }
    void SetApiName(const char* name) override { m_log.push_back(std::string("SetApiName ") + name); }
    void SetError(SApiTypeBase* error) override { m_log.push_back("SetError " + Text(error)); }
    void AddField(const char* name, SApiTypeBase* value, bool isData) override
    {
        m_log.push_back(std::string("AddField ") + name + " " + Text(value) + (isData ? " data" : ""));
    }
    void SetReturn(SApiTypeBase* value) override { m_log.push_back("SetReturn " + Text(value)); }
    // No test expects a note, so its arguments are not logged; a stray call still breaks the
    // comparison of the logs.
    void AddNote(const char*, SApiTypeBase*, u32) override { m_log.push_back("AddNote"); }

    // Takes the readable text at the time of the call. The value must not be null.
    static std::string Text(SApiTypeBase* v)
    {
        CDulmString s;
        v->Print(s);
        return s.c_str();
    }
    std::vector<std::string> m_log;
};

// A record of 25 bytes in the order the leaf reads it: the error for the base, one byte for the
// return value, then five words.
std::vector<u8> DrawPayload()
{
    CPayload p;
    p.U32(0x502)    // recorded GL error
        .U8(1)      // return value, GLboolean at width 1
        .U32(4)     // mode
        .U32(0xFFFFFFFE)
        .U32(36)
        .U32(0x1A2B)
        .U32(8);
    return p.Bytes();
}

TEST(CallLeaf, ReadsItsRecordAndVisitsInOrder)
{
    const std::vector<u8> bytes = DrawPayload();
    CTraceOverBytes t(bytes);
    std::unique_ptr<CApiCall> call(new CEs2_glTestDraw_v1(t.Trace()));
    // The whole record must be used up; a read too many or too few would shift the values of
    // whatever follows.
    EXPECT_EQ(bytes.size(), t.Position());
    EXPECT_EQ(4, call->m_apiKind);
    EXPECT_EQ(0x502u, call->m_glError->GetValue());
    EXPECT_EQ(0, call->m_id);
    EXPECT_EQ(0, call->m_marked);
    EXPECT_EQ(t.Trace().IsRecordedWithData(), call->m_trace->IsRecordedWithData());

    CRecordingInfo info;
    call->Visit(&info, true);
    // The texts show how each value was typed: 0xFFFFFFFE is -2 as a signed integer, 0x1A2B is
    // 6699 in decimal, and mode 4 prints as a name.
    const std::vector<std::string> expected = {
        "SetCall glTestDraw", "SetApiName ES2", "SetError GL_INVALID_OPERATION", "SetReturn GL_TRUE",
        "AddField mode GL_TRIANGLES", "AddField first -2", "AddField count 36", "AddField indices 6699",
        "AddField alignment 8 data",
    };
    EXPECT_EQ(expected, info.m_log);

    CRecordingInfo noData;
    call->Visit(&noData, false);
    // Without data fields the log differs only by its last entry.
    EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.end() - 1), noData.m_log);
}

TEST(CallLeaf, WithoutClientDataTheBarePointerIsReadAndShown)
{
    // The last argument makes the trace report that it was recorded without client data, so the
    // constructor takes the pointer branch.
    CTraceOverBytes t(DrawPayload(), RecorderTypeSizes(), 0);
    CEs2_glTestDraw_v1 call(t.Trace());
    CGenCallInfo info;
    call.Visit(&info, true);
    ASSERT_NE(nullptr, info.GetFields());
    EXPECT_EQ(&call.m_indicesPointer, info.GetFields()->at(3));
    EXPECT_EQ(0x1A2Bu, call.m_indicesPointer.GetValue());
    // The form that was not recorded is never read and stays 0.
    EXPECT_EQ(0u, call.m_indices.GetValue());
}

TEST(GenCallInfo, CollectsFieldsByPositionAndGivesTheTexts)
{
    CTraceOverBytes t(DrawPayload());
    CEs2_glTestDraw_v1 call(t.Trace());
    // On the heap so that it can be deleted before the call, which is checked at the end.
    auto* info = new CGenCallInfo();
    call.Visit(info, true);

    EXPECT_STREQ("ES2", info->GetApiName());
    EXPECT_STREQ("glTestDraw", info->GetCallName());
    // m_glError is itself a pointer, unlike the other members, so it is compared without taking an
    // address.
    EXPECT_EQ(call.m_glError, info->GetError());
    EXPECT_EQ(&call.m_return, info->GetReturn());
    ASSERT_NE(nullptr, info->GetFields());
    const std::vector<SApiTypeBase*> fields = {&call.m_mode, &call.m_first, &call.m_count, &call.m_indices,
                                               &call.m_alignment};
    EXPECT_EQ(fields, *info->GetFields());
    ASSERT_EQ(5u, info->GetFieldNames().size());
    EXPECT_STREQ("mode", info->GetFieldNames()[0].c_str());
    EXPECT_STREQ("alignment", info->GetFieldNames()[4].c_str());
    // Five fields less the one added as data.
    EXPECT_EQ(4u, info->GetParamCount());
    EXPECT_THROW(info->GetFields()->at(5), std::out_of_range);

    // API name, call name, parameter texts, return text; the data field is left out.
    std::vector<CDulmString> strings;
    // GetStrings appends, so an entry already in the vector must stay in front.
    strings.emplace_back("kept");
    info->GetStrings(strings);
    std::vector<std::string> got;
    for (const CDulmString& s : strings)
        got.push_back(s.c_str());
    const std::vector<std::string> expected = {"kept", "ES2", "glTestDraw", "GL_TRIANGLES", "-2", "36", "6699",
                                               "GL_TRUE"};
    EXPECT_EQ(expected, got);

    // The values belong to the call and outlive the info.
    delete info;
    // Printing a value after the info is gone would fail if the info had deleted its fields.
    CDulmString s;
    call.m_alignment.Print(s);
    EXPECT_STREQ("8", s.c_str());
}

TEST(GenCallInfo, EmptyAndPartialVisits)
{
    CTraceOverBytes t(CPayload().U32(0).Bytes());
    CBareCall<CEs1Call> call(t.Trace());
    CGenCallInfo info;
    call.Visit(&info, true);
    // Until a field is added there is no list at all, not an empty one, so callers must test for
    // null.
    EXPECT_EQ(nullptr, info.GetFields());
    EXPECT_TRUE(info.GetFieldNames().empty());
    EXPECT_EQ(0u, info.GetParamCount());
    EXPECT_EQ(nullptr, info.GetReturn());

    std::vector<CDulmString> strings;
    info.GetStrings(strings);
    // A call without a return value gets no text for it, which leaves the API name and the call
    // name.
    ASSERT_EQ(2u, strings.size());
    EXPECT_STREQ("ES1", strings[0].c_str());
    EXPECT_STREQ("glBare", strings[1].c_str());

    // Without an API name the texts start with the call name; fields added as data
    // count as positions but not as parameters.
    CGenCallInfo bare;
    bare.SetCall(&call);
    TintType<17> a(1), b(2);
    // The data field is added first on purpose. There is one parameter, so one text is taken, from
    // position 0: it is the 1 of a and not the 2 of b.
    bare.AddField("a", &a, true);
    bare.AddField("b", &b, false);
    EXPECT_EQ(1u, bare.GetParamCount());
    EXPECT_EQ(2u, bare.GetFields()->size());
    strings.clear();
    bare.GetStrings(strings);
    ASSERT_EQ(2u, strings.size());
    EXPECT_STREQ("glBare", strings[0].c_str());
    EXPECT_STREQ("1", strings[1].c_str());   // position 0, below the parameter count

    bare.Clear();
    // Clear goes back to the state without a list, not to an empty list.
    EXPECT_EQ(nullptr, bare.GetFields());
    EXPECT_TRUE(bare.GetFieldNames().empty());
}

// What each per-API base makes of the head of a record.
struct BaseCase
{
    const char* name;
    std::vector<u8> head;
    // Returns a new call that the caller must delete.
    std::function<CApiCall*(CTrace&)> make;
    int apiKind;
    const char* apiName;
    u32 glError;             // what the trace model sees
    const char* errorText;   // what the visitor shows
};

template <typename Leaf>
std::function<CApiCall*(CTrace&)> Maker()
{
    // The return type is spelled out so that each leaf comes back as a pointer to the common base.
    return [](CTrace& trace) -> CApiCall* { return new Leaf(trace); };
}

TEST(CallBases, KindApiNameAndRecordedError)
{
    // EGL and extension calls show their error to the visitor but give 0 as its value, so it is
    // not taken for a GL error. ES2 and ES3 share kind 4. Extension heads have one byte more, the
    // API: 1 gives kind 3 and ES1, 2 gives kind 5 and ES2, and the other values tried, 3 and 0,
    // give kind 0 and the name EGL.
    const BaseCase cases[] = {
        {"EGL", CPayload().U32(0x3003).Bytes(), Maker<CBareCall<CEglCall>>(), 1, "EGL", 0, "EGL_BAD_ALLOC"},
        {"ES1", CPayload().U32(0x501).Bytes(), Maker<CBareCall<CEs1Call>>(), 2, "ES1", 0x501, "GL_INVALID_VALUE"},
        {"ES2", CPayload().U32(0x500).Bytes(), Maker<CBareCall<CEs2Call>>(), 4, "ES2", 0x500, "GL_INVALID_ENUM"},
        {"ES3", CPayload().U32(0x505).Bytes(), Maker<CBareCall<CEs3Call>>(), 4, "ES3", 0x505, "GL_OUT_OF_MEMORY"},
        {"ext on ES1", CPayload().U32(0x502).U8(1).Bytes(), Maker<CBareCall<CExtCall>>(), 3, "ES1", 0,
         "GL_INVALID_OPERATION"},
        {"ext on ES2", CPayload().U32(0).U8(2).Bytes(), Maker<CBareCall<CExtCall>>(), 5, "ES2", 0, "GL_NO_ERROR"},
        {"ext on another API", CPayload().U32(0x500).U8(3).Bytes(), Maker<CBareCall<CExtCall>>(), 0, "EGL", 0,
         "GL_INVALID_ENUM"},
        {"ext with API 0", CPayload().U32(0).U8(0).Bytes(), Maker<CBareCall<CExtCall>>(), 0, "EGL", 0,
         "GL_NO_ERROR"},
    };
    for (const BaseCase& c : cases) {
        CTraceOverBytes t(c.head);
        // Declared after the trace, so the call is destroyed before the trace it was read from.
        std::unique_ptr<CApiCall> call(c.make(t.Trace()));
        EXPECT_EQ(c.head.size(), t.Position()) << c.name;
        EXPECT_EQ(c.apiKind, call->m_apiKind) << c.name;
        EXPECT_EQ(c.glError, call->m_glError->GetValue()) << c.name;
        CRecordingInfo info;
        call->Visit(&info, true);
        // A bare leaf adds nothing, so the log holds just the three operations of the base, in
        // this order.
        const std::vector<std::string> expected = {"SetCall glBare", std::string("SetApiName ") + c.apiName,
                                                   std::string("SetError ") + c.errorText};
        EXPECT_EQ(expected, info.m_log) << c.name;
    }
}

TEST(CallBases, DefaultStateHooksApplyNothing)
{
    // One trace serves all five calls, which read their heads one after another: four of 4 bytes,
    // then the extension head with its API byte. The extension call must therefore be built last.
    CTraceOverBytes t(CPayload().U32(0).U32(0).U32(0).U32(0).U32(0).U8(2).Bytes());
    CBareCall<CEglCall> egl(t.Trace());
    CBareCall<CEs1Call> es1(t.Trace());
    CBareCall<CEs2Call> es2(t.Trace());
    CBareCall<CEs3Call> es3(t.Trace());
    CBareCall<CExtCall> ext(t.Trace());
    // The default hooks report false and must not touch the state, as they get a null pointer
    // here.
    EXPECT_FALSE(egl.UpdateState(nullptr));
    EXPECT_FALSE(es1.UpdateState(nullptr));
    EXPECT_FALSE(es2.UpdateState(nullptr));
    EXPECT_FALSE(es3.UpdateState(nullptr));
    EXPECT_FALSE(ext.UpdateState(nullptr));
    EXPECT_FALSE(ext.UpdateState2(nullptr));
}

TEST(CallBase, NameIdentityAndExecute)
{
    CTraceOverBytes t(DrawPayload());
    CEs2_glTestDraw_v1 call(t.Trace());
    EXPECT_STREQ(call.GetName(), call.GetNameString().c_str());
    EXPECT_EQ(2999u, call.GetId());
    EXPECT_STREQ("Draw", call.GetCategory());
    call.Notify(nullptr);
    // Execute throws a plain string, which a handler for std::exception would not catch. The
    // explicit catch also lets the text be compared.
    try {
        call.Execute();
        FAIL() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ("NO IMPLEMENTED", text);
    }
}

TEST(CallBase, AFailedReadLeavesTheConstructor)
{
    std::vector<i8> table = RecorderTypeSizes();
    table[22] = 8;
    // Error, integer and 8 bytes for the float are all present, so the record is not too short:
    // the read fails because the table gives 8 bytes to a type of 4. The exception leaves the
    // constructor, new gives the memory back, and the unique_ptr never receives a call.
    CTraceOverBytes t(CPayload().U32(0).U32(1).U32(0).U32(0).Bytes(), table);
    EXPECT_THROW(
        {
            std::unique_ptr<CApiCall> call(new CEs2_glTestFloat_v1(t.Trace()));
        },
        std::logic_error);
}

} // namespace
