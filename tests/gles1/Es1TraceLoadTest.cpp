// ES1 records in whole traces: one record of every class that is not a draw
// after an EGL set-up, loaded by the trace reader and played by the player
// executable (its log shows each call with its arguments), the same records in
// traces of versions 5 and 6, and a damaged record that fails the load cleanly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Es1CallFamily.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "support/EglRecords.h"
#include "support/FakeGl.h"
#include "support/Process.h"
#include "support/TraceLoad.h"
#include "support/Xvfb.h"

namespace {

bool IsDraw(u16 id) { return id == 3036 || id == 3037; }

// The class description of every non-draw ID in ID order for this version.
std::vector<size_t> NonDrawCalls(const std::vector<CallDesc>& calls, u32 version)
{
    std::vector<size_t> picked;
    for (u16 id = 3001; id <= 3145; ++id) {
        if (IsDraw(id))
            continue;
        for (size_t c = 0; c < calls.size(); ++c)
            if (calls[c].id == id && calls[c].lowest <= version && version <= calls[c].highest)
                picked.push_back(c);
    }
    return picked;
}

// glIsBuffer(7) that returned GL_TRUE; the other records from the table's samples.
PayloadBuilder RecordOf(const std::vector<CallDesc>& calls, size_t c, const TraceWriter& w)
{
    if (calls[c].id == 3072)
        return w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLboolean, 1).U32(kTypeGLuint, 7);
    return Record(kEs1Family, calls[c], c, true, w.Header().EffectiveTypeSizes());
}

class Es1TraceLoad : public ::testing::Test
{
protected:
    void TearDown() override { m_reader.Close(); }

    // EGL set-up, one record of every non-draw class, a swap.
    void WriteEveryCall(EglRecords& egl)
    {
        egl.Setup(64, 48);
        m_written = NonDrawCalls(m_calls, egl.Writer().Header().version);
        for (size_t c : m_written)
            egl.Writer().Call(m_calls[c].id, RecordOf(m_calls, c, egl.Writer()));
        egl.SwapBuffers(1, 2, 1);
    }

    int Load(const TraceWriter& w)
    {
        return OpenTraceCapturing(m_reader, m_dir.Write("es1.gx", w.Bytes()), true, m_out, &m_err);
    }

    const std::vector<CallDesc> m_calls = AllEs1Calls();
    std::vector<size_t> m_written;
    TempDir m_dir;
    CTraceReader m_reader;
    std::string m_out;
    std::string m_err;
};

TEST_F(Es1TraceLoad, EveryNonDrawClassLoadsAndIsLoggedInIdOrder)
{
    EglRecords egl(14);
    WriteEveryCall(egl);
    ASSERT_EQ(143u, m_written.size());
    ASSERT_EQ(0, Load(egl.Writer())) << m_out << m_err;

    CTraceModel* model = m_reader.GetTrace();
    ASSERT_NE(nullptr, model);
    const size_t setup = egl.Count() - 1;
    ASSERT_EQ(egl.Count() + m_written.size(), model->GetCallCount());
    const std::vector<i8> sizes = egl.Writer().Header().EffectiveTypeSizes();
    for (size_t n = 0; n < m_written.size(); ++n) {
        const size_t c = m_written[n];
        const CallDesc& d = m_calls[c];
        SCOPED_TRACE(d.className);
        CCallRecord* record = model->GetCall(static_cast<u32>(setup + 1 + n));
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(d.id, record->m_call->m_id);
        EXPECT_TRUE(d.isClass(record->m_call));
        if (d.id != 3072)
            CheckMembers(kEs1Family, d, c, record->m_call, true, sizes);
        CGenCallInfo* info = record->GetCallInfo();
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ("ES1", info->GetApiName());
    }
    m_reader.Close();

    // The player logs one line per call, the ES1 ones in ID order, each with
    // its name and, where the call has fields, their values.
    GX_START_XVFB(xvfb);
    TempDir tmp;
    const std::string trace = tmp.File("trace.gx");
    ASSERT_TRUE(egl.Writer().WriteFile(trace));
    const ProcessResult r = RunPlayerProcess({trace}, FakeGlEnvironment(tmp.File("log")), xvfb->Display());
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    std::vector<std::string> es1;
    for (const std::string& line : SplitLines(r.out)) {
        if (line.rfind("GANDOLEX(M) Frame(P): 1 Call:", 0) != 0)
            continue;
        const size_t name = line.find(' ', line.find("Call:")) + 1;
        if (line.compare(name, 2, "gl") == 0)
            es1.push_back(line.substr(name));
    }
    ASSERT_EQ(143u, es1.size()) << r.out;
    for (size_t n = 0; n < es1.size(); ++n) {
        const CallDesc& d = m_calls[m_written[n]];
        EXPECT_EQ(std::string(d.name) + " ", es1[n].substr(0, strlen(d.name) + 1)) << n;
        const bool hasFields = !d.items.empty() && !(d.items.size() == 1 && d.items[0].Has(GX_RETURN));
        EXPECT_EQ(hasFields, Contains(es1[n], " , ) => ")) << es1[n];
    }
    EXPECT_TRUE(Contains(r.out, " glIsBuffer  (7 , ) => GL_TRUE :: Error: GL_NO_ERROR \n")) << r.out;
}

// The factory builds glLoadMatrixf and glLoadMatrixx from version 6 on; the
// reader refuses traces older than 7, so the versions are read record by record.
TEST_F(Es1TraceLoad, LoadMatrixRecordsBuildFromVersionSix)
{
    for (u32 version : {5u, 6u}) {
        SCOPED_TRACE(version);
        TraceWriter w(version);
        w.Header().typeSizes = DefaultTypeSizes();
        const std::vector<size_t> all = NonDrawCalls(m_calls, 6);
        ASSERT_EQ(143u, all.size());
        for (size_t c : all)
            w.Call(m_calls[c].id, RecordOf(m_calls, c, w));
        Es1RecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::vector<std::string> built;
        for (size_t n = 0; n < all.size(); ++n)
            if (std::unique_ptr<CApiCall> call = reader.Read(n))
                built.push_back(call->GetName());
        EXPECT_EQ(version == 5 ? 141u : 143u, built.size());
        const size_t loads = std::count(built.begin(), built.end(), "glLoadMatrixf") +
                             std::count(built.begin(), built.end(), "glLoadMatrixx");
        EXPECT_EQ(version == 5 ? 0u : 2u, loads);
    }
}

// A glLightfv whose array count needs more bytes than its record holds ends
// the load with the reader's exception status; nothing reads past the record.
TEST_F(Es1TraceLoad, AnArrayLargerThanItsRecordStopsTheLoad)
{
    EglRecords egl(14);
    egl.Setup(64, 48);
    TraceWriter& w = egl.Writer();
    w.Call(3080, w.Payload().U32(kTypeGLenum, 0).U32(kTypeGLenum, 0x4000).U32(kTypeGLenum, 0x1203)
                     .ArrayHeader(0x2000, 0x4000000).Bytes(std::vector<u8>(16, 0)));
    egl.SwapBuffers(1, 2, 1);
    // The load stops at that record; the calls before it are kept.
    EXPECT_EQ(CTraceReader::kTruncated, Load(w));
    EXPECT_TRUE(m_reader.StoppedEarly());
    EXPECT_NE(std::string::npos, m_out.find("GANDOLEX(W) WARNING: Record 7 at file offset ")) << m_out;
    ASSERT_NE(nullptr, m_reader.GetTrace());
    EXPECT_EQ(6u, m_reader.GetTrace()->GetCallCount());
}

} // namespace
