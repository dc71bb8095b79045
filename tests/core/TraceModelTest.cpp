/*
 * Writes small traces, loads them through a reader that uses the test call factory, and checks
 * what the model makes of them: frames, tracked states, snapshots, cursor moves and frame removal.
 * The test calls write their value into a field of the tracked state, so the number found there
 * tells which call was applied last. Calls and frames are fetched by numbers from 1, while the
 * bounds stored in a frame and the index given to the state-at-call queries count from 0. The
 * tests of blobs and overrides at the end run both with and without a model.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ReaderFixture.h"

using namespace readertest;

namespace {

typedef std::vector<u32> Values_;
typedef std::vector<std::pair<u32, u32>> Frames_;
// Stands as the last index of a frame that was opened but has no call yet. A frame with calls but
// no closing swap holds the index of its latest call instead, as in {4, 4} below.
const u32 kOpen = CTraceFrame::kNoCall;

class TraceModelTest : public ReaderFixture
{
};

TEST_F(TraceModelTest, FramesFollowTheSwaps)
{
    struct Case {
        const char* name;
        std::vector<u16> ids;
        u32 frameCount;
        Frames_ frames;
    };
    // GetFrameCount leaves out an empty frame at the end, though GetFrame still returns it. Two
    // swaps in four calls give a count of 2 but three listed frames, the third starting at index
    // 4, one past the last call.
    const Case cases[] = {
        {"no swap", {1001, 1001}, 1, {{0, 1}}},
        {"three calls and a swap", {1001, 1001, 1001, 1022, 1001}, 2, {{0, 3}, {4, 4}}},
        {"ends with a swap", {1001, 1022, 1001, 1022}, 2, {{0, 1}, {2, 3}, {4, kOpen}}},
        {"only a swap", {1022}, 1, {{0, 0}, {1, kOpen}}},
    };
    for (const Case& c : cases) {
        TraceWriter w(14);
        for (u16 id : c.ids)
            w.Call(id, Egl(w, 1));
        ASSERT_EQ(0, Load(w)) << c.name;
        EXPECT_EQ(c.frameCount, Model()->GetFrameCount()) << c.name;
        EXPECT_EQ(c.frames, Frames()) << c.name;
    }

    // Without a load there is no frame to count, yet the current frame number already stands at 1.
    CTraceModel empty;
    EXPECT_EQ(0u, empty.GetFrameCount());
    EXPECT_EQ(1u, empty.GetCurrentFrameNumber());
}

TEST_F(TraceModelTest, OnlyCallsWithoutErrorAndNotOverriddenAreTracked)
{
    TraceWriter w(14);
    // Override numbers count calls from 1, so this names the third call.
    w.Header().overrides = {3};
    w.Call(2001, Es2(w, kViewport, 1));
    w.Call(2001, Es2(w, kViewport, 2, 0x0502));  // recorded GL_INVALID_OPERATION
    w.Call(2001, Es2(w, kViewport, 3));          // overridden
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    EXPECT_EQ(3u, model->GetCallCount());
    // A 2 here would mean that the failed call was applied, a 3 that the overridden one was. Both
    // are still counted as calls, and the mark on a call comes from the override, not from a
    // recorded error.
    EXPECT_EQ(1, model->WorkingEs2State().viewport[0]);
    EXPECT_EQ(1, model->GetCall(3)->m_call->m_marked);
    EXPECT_EQ(0, model->GetCall(2)->m_call->m_marked);
    EXPECT_EQ(1, model->GetRenderStateData()->IsOverridden(3));

    // A call with an error only does not count as ES2 use.
    TraceWriter errorOnly(14);
    errorOnly.Call(2001, Es2(errorOnly, kViewport, 2, 0x0500)).Call(1022, Egl(errorOnly, 1));
    ASSERT_EQ(0, Load(errorOnly));
    CEs2AnalysisState state;
    // Frame 2 exists although no call follows the swap, so both refusals come from ES2 never
    // having been applied and not from a bad frame number.
    EXPECT_FALSE(Model()->GetFrameEs2State(1, state));
    EXPECT_FALSE(Model()->GetFrameEs2State(2, state));
}

TEST_F(TraceModelTest, CallAfterTheMarkedRegionIsTrackedEvenWhenOverridden)
{
    TraceWriter w(14);
    w.Header().overrides = {6};
    // No swap occurs in this trace. The second marker alone closes frame 1 after its five calls,
    // and the two calls behind it form frame 2.
    w.Marker(2);
    for (u32 i = 1; i <= 5; ++i)
        w.Call(2001, Es2(w, kViewport, i));
    w.Marker(3).Call(2001, Es2(w, kViewport, 6)).Call(2001, Es2(w, kViewport, 7));
    ASSERT_EQ(0, Load(w));
    EXPECT_EQ((Frames_{{0, 4}, {5, 6}}), Frames());
    CEs2AnalysisState state;
    // A frame's snapshot is the state at its start, so frame 2 holds the 5 left by the last call
    // of frame 1.
    ASSERT_TRUE(Model()->GetFrameEs2State(2, state));
    EXPECT_EQ(5, state.viewport[0]);
    EXPECT_EQ(7, Model()->WorkingEs2State().viewport[0]);
    // Index 6 is call 7, and the state is the one before that call runs. The 6 can therefore come
    // only from overridden call 6; the working state cannot show this, because call 7 has already
    // replaced the value.
    ASSERT_TRUE(Model()->GetEs2StateAtCall(6, state));
    EXPECT_EQ(6, state.viewport[0]);
}

TEST_F(TraceModelTest, EachApiKindUpdatesItsOwnState)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 0x30A0));
    w.Call(3001, Gl(w, 0x0203));       // ES1
    w.Call(5143, Gl(w, 31));           // ES3, kind 4
    w.Call(4001, Ext(w, 2, 32));       // extension on ES2: UpdateState2
    w.Call(4001, Ext(w, 0, 99));       // recorded on neither API: kind 0
    // Its value 99 must turn up nowhere. Had either hook run, it would have replaced 0x0203 in
    // alphaFunc or 32 in viewport[2].
    w.Call(1022, Egl(w, 0x30A0));
    // Placed after the swap so that the two ES1 values differ: frame 2's snapshot keeps 0x0203
    // while the working state moves on to 0x0207.
    w.Call(4001, Ext(w, 1, 0x0207));   // extension on ES1
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    EXPECT_EQ(0x30A0u, model->WorkingEglState().boundApi);
    EXPECT_EQ(31, model->WorkingEs2State().viewport[1]);
    EXPECT_EQ(32, model->WorkingEs2State().viewport[2]);
    EXPECT_EQ(0x0207u, model->WorkingEs1State().alphaFunc);

    CEglAnalysisState egl;
    CEs1AnalysisState es1;
    CEs2AnalysisState es2;
    ASSERT_TRUE(model->GetFrameEglState(2, egl));
    EXPECT_EQ(0x30A0u, egl.boundApi);
    ASSERT_TRUE(model->GetFrameEs1State(2, es1));
    EXPECT_EQ(0x0203u, es1.alphaFunc);
    ASSERT_TRUE(model->GetFrameEs2State(2, es2));
    EXPECT_EQ(32, es2.viewport[2]);
    // Frame 1's snapshot is taken before its first call, so the 31 that one of its own calls
    // writes is not in it.
    ASSERT_TRUE(model->GetFrameEs2State(1, es2));
    EXPECT_EQ(0, es2.viewport[1]);
    EXPECT_FALSE(model->GetFrameEglState(3, egl));
    EXPECT_FALSE(model->GetFrameEglState(0, egl));
}

TEST_F(TraceModelTest, SnapshotsAreSharedUntilTheirStateChanges)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1)).Call(1022, Egl(w, 1));              // frame 1
    w.Call(2001, Es2(w, kViewport, 5)).Call(1022, Egl(w, 1));   // frame 2
    w.Call(2001, Es2(w, kViewport, 6));                         // frame 3
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    const CTraceFrame* f1 = model->GetFrame(1);
    const CTraceFrame* f2 = model->GetFrame(2);
    const CTraceFrame* f3 = model->GetFrame(3);
    // A new frame gets its own copy of the states that calls have touched since the last snapshot
    // and borrows the pointers to the others; the m_owns flags record which is which. Frame 1 ran
    // only EGL calls, so frame 2 owns its EGL snapshot and points at frame 1's ES2 one. The ES2
    // call in frame 2 then gives frame 3 a copy of its own.
    EXPECT_EQ(1, f2->m_ownsEgl);
    EXPECT_EQ(0, f2->m_ownsEs2);
    EXPECT_EQ(f1->m_es2, f2->m_es2);
    EXPECT_EQ(1, f3->m_ownsEs2);
    EXPECT_EQ(0, f3->m_ownsEs1);
    EXPECT_EQ(f1->m_es1, f3->m_es1);

    // A frame closed by the marked region after no EGL call shares the EGL snapshot.
    TraceWriter marked(14);
    // A swap is itself an EGL call and touches the EGL state, so a marker has to end the frame if
    // the EGL snapshot is to stay shared.
    marked.Marker(2).Call(2001, Es2(marked, kViewport, 1)).Marker(3).Call(2001, Es2(marked, kViewport, 2));
    ASSERT_EQ(0, Load(marked));
    model = Model();
    ASSERT_EQ(2u, model->GetFrameCount());
    EXPECT_EQ(model->GetFrame(1)->m_egl, model->GetFrame(2)->m_egl);
    EXPECT_EQ(0, model->GetFrame(2)->m_ownsEgl);
    EXPECT_EQ(1, model->GetFrame(2)->m_ownsEs2);
}

TEST_F(TraceModelTest, OwnedBufferBytesStayOwnedAcrossSnapshots)
{
    TraceWriter w(14);
    w.Call(2001, Es2(w, kOwnedBuffer, 7)).Call(1022, Egl(w, 1));
    w.Call(2001, Es2(w, kViewport, 3)).Call(1022, Egl(w, 1));
    w.Call(2001, Es2(w, kViewport, 4));
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();

    const CBufferRecord* working = model->WorkingEs2State().buffers.Find(7);
    ASSERT_NE(nullptr, working);
    EXPECT_EQ(0, working->borrowed);  // marked borrowed, its bytes would leak
    // Frame 1 is left out because its snapshot predates the buffer. The other two must hold equal
    // bytes at an address different from the working one: a snapshot that copied just the pointer
    // would depend on how long the working record lives.
    for (u32 f = 2; f <= 3; ++f) {
        const CBufferRecord* snap = model->GetFrame(f)->m_es2->buffers.Find(7);
        ASSERT_NE(nullptr, snap) << f;
        EXPECT_NE(working->data, snap->data) << f;
        EXPECT_EQ(0, memcmp(BufferBytes().data(), snap->data, 16)) << f;
    }
    // A frame's copy survives the model's working state changing.
    CEs2AnalysisState copy;
    ASSERT_TRUE(model->GetFrameEs2State(3, copy));
    EXPECT_EQ(3, copy.viewport[0]);
    EXPECT_EQ(0, memcmp(BufferBytes().data(), copy.buffers.Find(7)->data, 16));
}

TEST_F(TraceModelTest, Navigation)
{
    TraceWriter w(14);
    // Calls 3 and 6 are swaps, so the seven calls fall into frames of three, three and one.
    for (u32 i = 1; i <= 6; ++i)
        w.Call(i % 3 == 0 ? 1022 : 1001, Egl(w, i));
    w.Call(1001, Egl(w, 7));
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    ASSERT_EQ((Frames_{{0, 2}, {3, 5}, {6, 6}}), Frames());

    EXPECT_EQ(nullptr, model->GetCall(0));
    EXPECT_EQ(nullptr, model->GetCall(8));
    EXPECT_EQ(nullptr, model->GetFrame(0));
    EXPECT_EQ(nullptr, model->GetFrame(4));
    EXPECT_FALSE(model->SelectFrame(0, true));
    EXPECT_FALSE(model->SelectFrame(4, true));

    ASSERT_TRUE(model->SelectFrame(2, true));
    Values_ values;
    // NextCall stops at the end of the selected frame: it yields 4, 5 and 6, then null, and does
    // not run on into call 7. The current call stays at 6 afterwards.
    while (CCallRecord* record = model->NextCall())
        values.push_back(ValueOf(record));
    EXPECT_EQ((Values_{4, 5, 6}), values);
    EXPECT_EQ(6u, model->GetCurrentCallNumber());
    EXPECT_EQ(6u, ValueOf(model->GetCurrentCall()));
    // The current frame without a reset: refused, the cursor stays.
    EXPECT_FALSE(model->SelectFrame(2, false));
    EXPECT_EQ(nullptr, model->NextCall());
    // This goes back to the start of the current frame, hence 4, while Rewind further down returns
    // to frame 1 and call 1.
    model->ResetCursor();
    EXPECT_EQ(4u, ValueOf(model->NextCall()));
    EXPECT_TRUE(model->SelectFrame(3, false));
    EXPECT_EQ(3u, model->GetCurrentFrameNumber());

    EXPECT_EQ(3u, model->CallsInFrame(1));
    EXPECT_EQ(1u, model->CallsInFrame(3));
    EXPECT_EQ(0u, model->CallsInFrame(9));
    EXPECT_EQ(1u, model->CallsInCurrentFrame());
    // GetFrameOfCall takes an index from 0: 5 is the swap that ends frame 2, and 7 lies past the
    // last of the seven calls, which gives 0.
    EXPECT_EQ(2u, model->GetFrameOfCall(5));
    EXPECT_EQ(3u, model->GetFrameOfCall(6));
    EXPECT_EQ(0u, model->GetFrameOfCall(7));

    // FindCall answers with a number from 1, which leaves 0 free to mean that the record was not
    // found.
    EXPECT_EQ(4u, model->FindCall(model->GetCall(4)));
    EXPECT_EQ(0u, model->FindCall(nullptr));

    model->Rewind();
    EXPECT_EQ(1u, model->GetCurrentFrameNumber());
    EXPECT_EQ(1u, ValueOf(model->NextCall()));
}

TEST_F(TraceModelTest, StateAtACallReplaysTheFrameUpToIt)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1)).Call(1022, Egl(w, 2));
    w.Call(1001, Egl(w, 3)).Call(2001, Es2(w, kViewport, 9)).Call(1001, Egl(w, 4)).Call(1001, Egl(w, 5));
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    // Puts the cursor behind the first call, so that the checks at the end can show that the state
    // queries leave it there.
    model->SelectFrame(1, true);
    model->NextCall();

    CEglAnalysisState egl;
    struct Case {
        u32 index;
        u32 boundApi;
    };
    // The result is the state before the indexed call runs, replayed from the snapshot of its
    // frame. For index 4, frame 2 starts with 2, the call at index 2 sets 3 and the ES2 call at
    // index 3 leaves it alone, so 3 is expected although the call at index 4 carries 4.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{4, 3}, Case{5, 4}}) {
        ASSERT_TRUE(model->GetEglStateAtCall(c.index, egl)) << c.index;
        EXPECT_EQ(c.boundApi, egl.boundApi) << c.index;
    }
    EXPECT_FALSE(model->GetEglStateAtCall(6, egl));
    CEs2AnalysisState es2;
    ASSERT_TRUE(model->GetEs2StateAtCall(4, es2));
    EXPECT_EQ(9, es2.viewport[0]);
    CEs1AnalysisState es1;
    // No ES1 call occurs in the trace, so there is no ES1 state to give, even for a valid index.
    EXPECT_FALSE(model->GetEs1StateAtCall(4, es1));
    // The cursor is where it was.
    EXPECT_EQ(1u, model->GetCurrentFrameNumber());
    EXPECT_EQ(2u, ValueOf(model->NextCall()));
}

TEST_F(TraceModelTest, RemoveFrameKeepsSharedSnapshotsAndRenumbers)
{
    TraceWriter w(14);
    w.Marker(2).Call(2001, Es2(w, kViewport, 1)).Marker(3);                        // frame 1
    w.Call(2001, Es2(w, kViewport, 2)).Call(1022, Egl(w, 10));                     // frame 2
    w.Call(1001, Egl(w, 11)).Call(1022, Egl(w, 12));                               // frame 3
    w.Call(1001, Egl(w, 13));                                                      // frame 4
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    ASSERT_EQ((Frames_{{0, 0}, {1, 2}, {3, 4}, {5, 5}}), Frames());
    // Frame 2 shares frame 1's EGL and ES1 snapshots.
    ASSERT_EQ(model->GetFrame(1)->m_egl, model->GetFrame(2)->m_egl);
    ASSERT_EQ(0, model->GetFrame(2)->m_ownsEgl);

    // Call 1 goes with its frame, so the bounds behind it drop by one: {1, 2} becomes {0, 1} and
    // {5, 5} becomes {4, 4}.
    EXPECT_TRUE(model->RemoveFrame(1));
    EXPECT_EQ((Frames_{{0, 1}, {2, 3}, {4, 4}}), Frames());
    EXPECT_EQ((Values_{2, 10, 11, 12, 13}), Values());
    EXPECT_EQ(5u, model->GetCallCount());
    EXPECT_EQ(3u, model->GetFrameCount());
    const CTraceFrame* first = model->GetFrame(1);
    EXPECT_EQ(1u, first->m_index);
    EXPECT_EQ(1, first->m_ownsEgl);  // handed over, not freed
    EXPECT_EQ(1, first->m_ownsEs1);
    // The old frame 4, now frame 3, still points at the ES1 snapshot first made for the removed
    // frame. The new first frame has to take over ownership, or this pointer would dangle.
    EXPECT_EQ(first->m_es1, model->GetFrame(3)->m_es1);
    EXPECT_EQ(CEs1AnalysisState().alphaFunc, model->GetFrame(3)->m_es1->alphaFunc);  // still allocated (asan)
    CEglAnalysisState egl;
    EXPECT_TRUE(model->GetFrameEglState(1, egl));

    EXPECT_FALSE(model->RemoveFrame(0));
    EXPECT_FALSE(model->RemoveFrame(4));
    EXPECT_TRUE(model->RemoveFrame(3));  // the open last frame
    EXPECT_EQ((Values_{2, 10, 11, 12}), Values());
    // Frame 1 holds the values 2 and 10 by now, so what remains is 11 and 12, moved down to
    // indexes 0 and 1.
    EXPECT_TRUE(model->RemoveFrame(1));
    EXPECT_EQ((Frames_{{0, 1}}), Frames());
    EXPECT_EQ((Values_{11, 12}), Values());
    EXPECT_FALSE(model->RemoveFrame(1));  // a model keeps one frame
    EXPECT_EQ(1u, model->GetFrameCount());
}

TEST_F(TraceModelTest, RebuildStatesFromAFrameRetakesTheSnapshots)
{
    TraceWriter w(14);
    w.Header().overrides = {6};
    w.Header().blobs = {MakeBlob(4, "blob")};
    w.Call(1001, Egl(w, 1)).Call(1022, Egl(w, 1));                                 // 1, 2
    w.Call(2001, Es2(w, kViewport, 5)).Call(2001, Es2(w, kShader, 40)).Call(1022, Egl(w, 1));  // 3, 4, 5
    w.Call(2001, Es2(w, kViewport, 6)).Call(2001, Es2(w, kViewport, 7));           // 6 (overridden), 7
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    EXPECT_STREQ("recorded", model->WorkingEs2State().shaders.Find(40)->source.c_str());
    // sourceCall counts from 0 and blob numbers from 1, so 3 here and blob 4 name the same call.
    // The load keeps the recorded source; the blob's text replaces it once the states are rebuilt.
    EXPECT_EQ(3u, model->WorkingEs2State().shaders.Find(40)->sourceCall);

    model->RebuildStatesFrom(1);
    EXPECT_EQ(7, model->WorkingEs2State().viewport[0]);
    EXPECT_STREQ("blob", model->WorkingEs2State().shaders.Find(40)->source.c_str());
    CEs2AnalysisState es2;
    // Frame 3's snapshot must be retaken as well as the working state: it keeps the 5 from before
    // its own calls but now carries the blob's text.
    ASSERT_TRUE(model->GetFrameEs2State(3, es2));
    EXPECT_EQ(5, es2.viewport[0]);
    EXPECT_STREQ("blob", es2.shaders.Find(40)->source.c_str());
    CEglAnalysisState egl;
    ASSERT_TRUE(model->GetFrameEglState(3, egl));
    EXPECT_EQ(1u, egl.boundApi);

    // From a later frame: its own snapshots are the source.
    model->RebuildStatesFrom(3);
    EXPECT_EQ(7, model->WorkingEs2State().viewport[0]);
    // There is no ninth frame; this step passes if the call returns without a crash.
    model->RebuildStatesFrom(9);
}

TEST_F(TraceModelTest, PrintCallShowsTheFields)
{
    TraceWriter w(14);
    w.Call(1022, Egl(w, 1)).Call(1001, Egl(w, 7));
    ASSERT_EQ(0, Load(w));
    ::testing::internal::CaptureStdout();
    Model()->PrintCall(Model()->GetCall(2));
    // The printed call number runs through the whole trace: this is the first call of frame 2, yet
    // it shows as 2. The field appears by its value, without its name.
    EXPECT_EQ("GANDOLEX(M) Frame: 2 Call:2 eglTest  (7)\n\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(TraceModelTest, CallRecordBuildsItsFieldListOnce)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 7));
    ASSERT_EQ(0, Load(w));
    CCallRecord* record = Model()->GetCall(1);
    CGenCallInfo* info = record->GetCallInfo();
    ASSERT_NE(nullptr, info);
    // The second request must return the same list, which the record keeps in m_info until
    // ReleaseCallInfo sets that to null. Its single field is the one added by the test call's
    // Visit.
    EXPECT_EQ(info, record->GetCallInfo());
    ASSERT_NE(nullptr, info->GetFields());
    EXPECT_EQ(1u, info->GetFields()->size());
    EXPECT_STREQ("eglTest", info->GetCallName());
    record->ReleaseCallInfo();
    EXPECT_EQ(nullptr, record->m_info);
}

TEST(RenderStateDataTest, BlobsAndOverrides)
{
    CRenderStateData data;
    EXPECT_TRUE(data.IsEmpty());
    // Looking up a number that was never added gives a pointer to an empty entry and not null, so
    // the result can be read without a check.
    EXPECT_EQ(0, *data.GetOverrideFlag(9));
    EXPECT_EQ(0u, data.GetBlobEntry(9)->size);
    EXPECT_EQ(nullptr, data.GetBlobEntry(9)->data);

    data.AddOverride(3, 1);
    EXPECT_FALSE(data.IsEmpty());
    EXPECT_EQ(1, data.IsOverridden(3));
    EXPECT_EQ(0, data.IsOverridden(4));
    // With m_enabled at 0 the query answers 0 even for a call that has an override.
    data.m_enabled = 0;
    EXPECT_EQ(0, data.IsOverridden(3));
    data.m_enabled = 1;

    const char text[] = "void main() {}";
    ASSERT_TRUE(data.SetBlob(5, text, 4));
    const u8* bytes = nullptr;
    u32 size = 0;
    // Starts at a value other than the expected 0, so the check below proves that GetBlob wrote
    // it.
    u8 flag = 9;
    ASSERT_TRUE(data.GetBlob(5, bytes, size, flag));
    // The size is the 4 bytes asked for, without the zero byte stored behind them.
    EXPECT_EQ(4u, size);
    EXPECT_EQ(0, flag);
    EXPECT_STREQ("void", reinterpret_cast<const char*>(bytes));  // a copy, ended by a zero byte
    EXPECT_NE(reinterpret_cast<const u8*>(text), bytes);
    // A null pointer is refused when a size comes with it but accepted as an empty blob when the
    // size is 0.
    EXPECT_FALSE(data.SetBlob(6, nullptr, 4));
    EXPECT_TRUE(data.SetBlob(6, nullptr, 0));

    EXPECT_TRUE(data.RemoveBlob(5));
    EXPECT_FALSE(data.RemoveBlob(5));
    EXPECT_FALSE(data.GetBlob(5, bytes, size, flag));
    // The override on call 3 and the empty blob 6 are still held here, so Clear has to drop both
    // kinds of entry.
    data.Clear();
    EXPECT_TRUE(data.IsEmpty());
}

TEST_F(TraceModelTest, RenderStateDataMarksTheCallsItNames)
{
    TraceWriter w(14);
    // The trace has only four calls, so number 9 matches none of them and the load must still
    // succeed.
    w.Header().overrides = {2, 9};
    w.Header().blobs = {MakeBlob(3, "old"), MakeBlob(3, "new")};  // a repeated number keeps the later
    for (u32 i = 1; i <= 4; ++i)
        w.Call(1001, Egl(w, i));
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    CRenderStateData* data = model->GetRenderStateData();
    std::vector<int> marked;
    for (u32 n = 1; n <= 4; ++n)
        marked.push_back(model->GetCall(n)->m_call->m_marked);
    // Call 2 is marked by its override and call 3 by its blob.
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), marked);
    const u8* bytes;
    u32 size;
    u8 flag;
    ASSERT_TRUE(data->GetBlob(3, bytes, size, flag));
    EXPECT_EQ(1, flag);
    EXPECT_STREQ("new", reinterpret_cast<const char*>(bytes));

    // Once the data belongs to a model, setting or removing a blob updates the mark on the call at
    // once, with no reload or rebuild.
    EXPECT_TRUE(data->SetBlob(4, "x", 1));
    EXPECT_EQ(1, model->GetCall(4)->m_call->m_marked);
    EXPECT_TRUE(data->RemoveBlob(4));
    EXPECT_EQ(0, model->GetCall(4)->m_call->m_marked);
    // An overridden call stays marked when its blob goes.
    EXPECT_TRUE(data->SetBlob(2, "y", 1));
    EXPECT_TRUE(data->RemoveBlob(2));
    EXPECT_EQ(1, model->GetCall(2)->m_call->m_marked);
}

} // namespace
