/*
 * Builds small trace files in memory with TraceWriter, loads them through one CTraceReader and
 * checks the model, the status and the printed text. Most tests store a small number in each call
 * and read the list back, so a lost, extra or reordered call shows up at once. The first tests
 * load the whole file into the model. The streaming tests load with no calls held and then pull
 * them one at a time: SelectFrame(1, true) first, then NextCall until it returns null. Expected
 * file offsets follow from a 64-byte version 14 header and 14-byte test records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "core/IOManager.h"
#include "core/ListenerRegistry.h"
#include "core/MemoryManager.h"

using namespace readertest;

namespace {

typedef std::vector<u32> Values_;
// Each pair holds the first and last call of a frame, both inclusive and counted from zero, while
// GetCall counts from one. With three calls and a swap second, {0, 1} covers GetCall(1) and
// GetCall(2), and {2, 2} covers GetCall(3).
typedef std::vector<std::pair<u32, u32>> Frames_;
const u32 kOpen = CTraceFrame::kNoCall;

class TraceReaderTest : public ReaderFixture
{
};

// A swap (id 1022) is the last call of the frame it ends, so the call after it opens frame 2.
TEST_F(TraceReaderTest, SwapBuffersSplitsThreeCallsIntoTwoFrames)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 10)).Call(1022, Egl(w, 11)).Call(1001, Egl(w, 12));
    ASSERT_EQ(0, Load(w));

    CTraceModel* model = Model();
    EXPECT_EQ(2u, model->GetFrameCount());
    EXPECT_EQ((Frames_{{0, 1}, {2, 2}}), Frames());
    EXPECT_EQ((Values_{10, 11, 12}), Values());
    EXPECT_EQ(1022, model->GetCall(2)->m_call->m_id);
    // In the zero-based numbering of Frames, index 2 is the third call, the only one in frame 2.
    // The line above uses GetCall, where 2 means the second call.
    EXPECT_EQ(2u, model->GetFrameOfCall(2));
    // The file position of each frame's first record.
    EXPECT_EQ(w.RecordOffset(0), model->GetFrame(1)->m_fileOffset);
    // RecordOffset counts records from zero, so 2 is the record right after the swap.
    EXPECT_EQ(w.RecordOffset(2), model->GetFrame(2)->m_fileOffset);
}

TEST_F(TraceReaderTest, EglFactoryBuildsTheCalls)
{
    // With a null factory the reader builds the real API classes, so calls are checked here by
    // name and id. ValueOf and Values are of no use in this test, as they read the number kept by
    // the test calls.
    CTraceReader::SetCallFactory(nullptr);
    TraceWriter w(14);
    w.Call(1015, EglGetError(w)).Call(1022, EglSwapBuffers(w, 1)).Call(1011, EglGetCurrentContext(w, 7));
    // The record's id picks the class: 2001 comes out as glActiveTexture, although the payload is
    // the one the viewport tests use.
    w.Call(2001, Es2(w, kViewport, 1));
    ASSERT_EQ(0, Load(w));
    CTraceModel* model = Model();
    EXPECT_EQ(2u, model->GetFrameCount());
    EXPECT_EQ((Frames_{{0, 1}, {2, 3}}), Frames());
    ASSERT_EQ(4u, model->GetCallCount());
    EXPECT_STREQ("eglGetError", model->GetCall(1)->m_call->GetName());
    EXPECT_STREQ("eglSwapBuffers", model->GetCall(2)->m_call->GetName());
    EXPECT_STREQ("eglGetCurrentContext", model->GetCall(3)->m_call->GetName());
    EXPECT_EQ(1022, model->GetCall(2)->m_call->m_id);
    EXPECT_EQ(1, model->GetCall(3)->m_call->m_apiKind);
    EXPECT_STREQ("glActiveTexture", model->GetCall(4)->m_call->GetName());
    EXPECT_EQ(2001, model->GetCall(4)->m_call->m_id);
    EXPECT_EQ(4, model->GetCall(4)->m_call->m_apiKind);
}

TEST_F(TraceReaderTest, MarkedRegionClosesFrameOne)
{
    TraceWriter w(14);
    w.Marker(2);
    for (u32 i = 1; i <= 10; ++i)
        w.Call(2001, Es2(w, kViewport, i));
    // Marker 3 ends the region opened by marker 2, and with it frame 1. There is no swap in this
    // trace, so the split after ten calls can come only from the markers.
    w.Marker(3);
    w.Call(2001, Es2(w, kViewport, 11)).Call(2001, Es2(w, kViewport, 12));
    // A second region later on closes no frame.
    w.Marker(4).Call(2001, Es2(w, kViewport, 13)).Marker(5).Call(2001, Es2(w, kViewport, 14));
    ASSERT_EQ(0, Load(w));

    CTraceModel* model = Model();
    EXPECT_EQ((Frames_{{0, 9}, {10, 13}}), Frames());
    EXPECT_EQ(2u, model->GetFrameCount());
    // Call 11 begins frame 2 and is applied after its snapshot was taken.
    CEs2AnalysisState state;
    ASSERT_TRUE(model->GetFrameEs2State(2, state));
    EXPECT_EQ(10, state.viewport[0]);
    // The working state has seen the whole file, so it holds the value of the last call, while the
    // frame snapshot above stays at 10.
    EXPECT_EQ(14, model->WorkingEs2State().viewport[0]);
}

TEST_F(TraceReaderTest, ThreadChangesWarnOncePerOpen)
{
    struct Case {
        // Ids of the thread records, one before each call. The first case changes twice, 5 to 7
        // and 7 to 5, yet expects one warning, because a load warns only the first time.
        std::vector<u64> threads;
        size_t warnings;
        u8 flag;
    };
    const Case cases[] = {
        {{5, 7, 5}, 1, 1},
        {{5, 5, 5}, 0, 0},
        {{5, 0, 9}, 1, 1},  // 0 after 5 is a change; 9 after the 0 is not
        {{0, 9}, 0, 0},
        {{0x100000005ull, 5}, 0, 0},  // only the low 32 bits count
    };
    // Every case goes through the same reader, so a case expecting no warning and flag 0 right
    // after one that set both also proves that a new load clears them.
    for (const Case& c : cases) {
        TraceWriter w(14);
        for (u64 t : c.threads)
            w.Thread(t).Call(1001, Egl(w, 1));
        std::string out;
        ASSERT_EQ(0, LoadCapturing(w, out));
        EXPECT_EQ(c.warnings,
                  CountOf(out, "GANDOLEX(M) Multiple Thread detected. Gandolex doesn't support Multi-Context trace "
                               "in playback.\n"))
            << c.threads.size() << " threads, first " << c.threads[0];
        EXPECT_EQ(c.flag, Model()->GetMultiThreadFlag());
        // A thread record builds no call, so there are exactly as many values as threads in the
        // case.
        EXPECT_EQ(c.threads.size(), Values().size());
    }
}

// The render-state block lies behind the body in the file, but its calls are handed out first: 100
// and 101 come before 1 and 2. Frame 1 therefore starts at the block's offset and not at the
// body's first record. Markers in either part add no call.
TEST_F(TraceReaderTest, RenderStateBlockCallsComeFirst)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1)).Marker(3).Call(1022, Egl(w, 2));
    w.RenderStateCall(1001, Egl(w, 100)).RenderStateRecord(3, std::vector<u8>(12, 0xEE));
    w.RenderStateCall(1001, Egl(w, 101));
    ASSERT_EQ(0, Load(w));
    EXPECT_EQ(w.RenderStateOffset(), m_reader.GetRenderStateOffset());
    EXPECT_EQ((Values_{100, 101, 1, 2}), Values());
    EXPECT_EQ(w.RenderStateOffset(), Model()->GetFrame(1)->m_fileOffset);
}

TEST_F(TraceReaderTest, EveryHeaderLayoutLoads)
{
    // The type-size table has 28 entries for version 7 revision 1, 27 for revision 2, and 33 from
    // version 8 on. A wrong size would shift every later header field, which the body start and
    // the values below would reveal.
    struct Case {
        u32 version;
        u32 revision;
        size_t tableSize;
    };
    const Case cases[] = {{7, 1, 28}, {7, 2, 27}, {8, 2, 33}, {10, 2, 33}, {11, 2, 33},
                          {12, 2, 33}, {13, 2, 33}, {14, 2, 33}};
    for (const Case& c : cases) {
        TraceWriter w(c.version);
        w.Header().typeTableRevision = c.revision;
        w.Header().secondFlag = 1;
        // Override entries are written from version 13 on. The entry 2 names the second call, and
        // the last check of the loop expects that call to be marked.
        if (c.version >= 13)
            w.Header().overrides = {2};
        w.Call(1001, Egl(w, 1)).Call(1022, Egl(w, 2)).Call(1001, Egl(w, 3));
        ASSERT_EQ(0, Load(w)) << "version " << c.version;
        EXPECT_EQ(c.tableSize, m_reader.GetTypeSizeTable().size()) << "version " << c.version;
        EXPECT_EQ(w.HeaderSize(), m_reader.GetBodyStart()) << "version " << c.version;
        EXPECT_EQ((Values_{1, 2, 3}), Values()) << "version " << c.version;
        // The writer sets the flag for every version, but the model reports it only from version
        // 11 on. Older layouts must give 0.
        EXPECT_EQ(c.version >= 11 ? 1 : 0, Model()->GetSecondFlag()) << "version " << c.version;
        EXPECT_EQ(c.version, Model()->GetVersion());
        EXPECT_EQ(c.version >= 13 ? 1 : 0, Model()->GetCall(2)->m_call->m_marked) << "version " << c.version;
    }
}

TEST_F(TraceReaderTest, RecordsThatBuildNoCallTakeNoNumber)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1));
    w.Record(3, std::vector<u8>(12, 0xAB));      // a marker with a payload: skipped whole
    w.Record(3, std::vector<u8>());              // ... and back off
    // Ids 999, 6000 and 0 build no call. Their values 77, 78 and 79 must not appear, and the call
    // after them becomes number 2, not 5.
    w.Call(999, Egl(w, 77)).Call(6000, Egl(w, 78)).Call(0, Egl(w, 79));
    w.Call(1001, Egl(w, 2));
    ASSERT_EQ(0, Load(w));
    EXPECT_EQ((Values_{1, 2}), Values());
    EXPECT_EQ(1u, Model()->GetFrameCount());
}

// Bad and damaged files: each loads to the status shown, prints what it
// should, keeps the calls before the damage, and (under the sanitizers)
// touches and allocates nothing it should not.
TEST_F(TraceReaderTest, DamagedFiles)
{
    // Status 0 is a clean load. Status 2 means that the header was refused or that the damage left
    // no call to keep. Status 3 means damage with the earlier calls kept, and 4 means that nothing
    // was damaged but no call was built. The output field is a piece of the expected text, not all
    // of it.
    struct Case {
        const char* name;
        std::function<void(TraceWriter&)> build;
        int status;
        Values_ calls;
        const char* output;
    };
    // Two good records of 14 bytes each, at offsets 64 and 78. Whatever a case adds after them
    // starts at 92, the offset quoted by the case whose call throws.
    auto calls = [](TraceWriter& w) { w.Call(1001, Egl(w, 1)).Call(1001, Egl(w, 2)); };
    const Case cases[] = {
        {"wrong magic", [&](TraceWriter& w) { w.Header().magic = "Gandolez"; calls(w); }, 2, {},
         "GANDOLEX(W) ERROR: Unrecognized file type.\n\n"},
        {"unknown byte order", [&](TraceWriter& w) { w.Header().byteOrderMark = 0x12345678; calls(w); }, 2, {},
         "GANDOLEX(W) ERROR: Unsupported trace endianness.\n"},
        {"version 6", [&](TraceWriter& w) { w.Header().version = 6; calls(w); }, 2, {},
         "GANDOLEX(W) ERROR: Unsupported file format version...\n"},
        {"recorded without data", [&](TraceWriter& w) { w.Header().recordedWithData = 0; calls(w); }, 2, {},
         "GANDOLEX(W) ERROR: Trace file was recorded with no data, unable to replay.\n"},
        {"negative type count", [&](TraceWriter& w) { w.Header().typeCount = -3; calls(w); }, 2, {},
         "GANDOLEX(W) ERROR: Corrupt trace header: type count -3."},
        {"type count 0", [&](TraceWriter& w) { w.Header().typeCount = 0; calls(w); }, 2, {}, "type count 0"},
        {"override count 2^31-1",
         [&](TraceWriter& w) {
             calls(w);
             // In a version 14 header the override count lies at byte 56: 8 for the magic, 4 and 4
             // for byte order and version, 1 and 1 for flags, 4 for the table revision, 1 for the
             // type count and 33 for the table. Patching the bytes gives a count with no entries
             // behind it.
             w.PatchU32(56, 0x7FFFFFFF);
         },
         2, {}, "override count 2147483647 is larger than the file"},
        {"override count 2^31 reads no entry",
         [&](TraceWriter& w) {
             calls(w);
             w.PatchU32(56, 0x80000000u);
         },
         0, {1, 2}, "Processing File... Done\n"},
        {"blob count past the file",
         [&](TraceWriter& w) {
             calls(w);
             // The blob count follows the override count, at 56 + 4 = 60 when there are no
             // overrides.
             w.PatchU32(60, 0x10000000u);
         },
         2, {}, "blob count 268435456 is larger than the file"},
        {"blob size past the file",
         [&](TraceWriter& w) {
             // The blob carries two bytes but claims 0xFFFFFF00, which is the 4294967040 in the
             // message. The load is refused before any call is read, so no values are expected.
             w.Header().blobs = {{3, {'a', 'b'}, 0xFFFFFF00u}};
             calls(w);
         },
         2, {}, "blob of call 3 has size 4294967040"},
        {"footer check 1",
         [&](TraceWriter& w) {
             calls(w);
             // A bad footer costs only the render-state block. The body still loads, so both calls
             // are kept, but the status is 3 and not 0.
             w.Footer().check1 = 18;
         },
         3, {1, 2}, "GANDOLEX(M) The footer is currupted, no valid Render State Data.\n"},
        {"footer check 2",
         [&](TraceWriter& w) {
             calls(w);
             w.Footer().check2 = 15;
         },
         3, {1, 2}, "GANDOLEX(M) The footer is currupted (Check 2), no valid Render State Data.\n"},
        {"last record past the end",
         [&](TraceWriter& w) {
             calls(w);
             w.RecordWithLength(1001, 1000, Egl(w, 3).Data());
         },
         3, {1, 2}, "GANDOLEX(M) Processing File... Done with Errors:3\n"},
        {"first record past the end",
         [&](TraceWriter& w) { w.RecordWithLength(1001, 1000, Egl(w, 3).Data()); }, 2, {},
         "Processing File... Done with Errors:2\n"},
        {"length 0xFFFFFFFA",
         [&](TraceWriter& w) {
             calls(w);
             // Length and id take 6 bytes, and 0xFFFFFFFA + 6 is exactly 2^32, which is 0 in 32
             // bits. An end computed that way would seem to lie inside the file, so the check must
             // hold without wrapping. Call 4 behind it must not be reached.
             w.RecordWithLength(1001, 0xFFFFFFFAu, Egl(w, 3).Data());
             w.Call(1001, Egl(w, 4));
         },
         3, {1, 2}, "Done with Errors:3"},
        {"thread record past the end",
         [&](TraceWriter& w) {
             calls(w);
             // Thread records build no call, but their length is checked like that of the others:
             // the load has to stop here with status 3.
             w.RecordWithLength(1, 0xFFFFFFF9u, {5, 0, 0, 0, 0, 0, 0, 0});
         },
         3, {1, 2}, "Done with Errors:3"},
        {"body record running into the block",
         [&](TraceWriter& w) {
             calls(w);
             // The payload has 8 bytes but the length claims 30, so the record reaches 22 bytes
             // into the render-state block. The block's three records take 42 bytes, so the
             // claimed end is still inside the file. Only a limit at the start of the block
             // catches this, not one at the end of the file.
             w.RecordWithLength(1001, 30, Egl(w, 3).Data());
             w.RenderStateCall(1001, Egl(w, 100));
             w.RenderStateCall(1001, Egl(w, 101));
             w.RenderStateCall(1001, Egl(w, 102));
         },
         3, {100, 101, 102, 1, 2}, "Done with Errors:3"},
        {"trailing bytes shorter than a record header",
         [&](TraceWriter& w) {
             w.Header().version = 11;
             calls(w);
             // A record header needs 6 bytes, 4 for the length and 2 for the id. Three leftover
             // bytes count as damage, not as a normal end.
             w.RawBody({1, 2, 3});
         },
         3, {1, 2}, "Done with Errors:3"},
        {"render-state offset inside the header",
         [&](TraceWriter& w) {
             calls(w);
             // An offset below 64 would point into the header. Such an offset is ignored and the
             // file loads as one without a block, with status 0. The next two cases expect the
             // same for offsets that are too large.
             w.Footer().offset = 10;
         },
         0, {1, 2}, "Processing File... Done\n"},
        {"render-state offset past the footer",
         [&](TraceWriter& w) {
             calls(w);
             w.Footer().offset = 0x7FFFFFFFFFull;
         },
         0, {1, 2}, "Processing File... Done\n"},
        {"render-state offset all ones",
         [&](TraceWriter& w) {
             calls(w);
             // Adding anything to an offset of all ones wraps around, so the range check has to
             // reject it without such a sum.
             w.Footer().offset = ~0ull;
         },
         0, {1, 2}, "Processing File... Done\n"},
        {"no call at all",
         [&](TraceWriter& w) { w.Thread(5).Marker(2).Marker(3).Call(999, Egl(w, 1)); }, 4, {},
         "GANDOLEX(M) Processing File... Done\n"},
        {"header only, no footer",
         [&](TraceWriter& w) { w.Footer().mode = TraceFooter::kNever; }, 4, {}, "Processing File... Done\n"},
        {"text thrown by a call",
         [&](TraceWriter& w) {
             calls(w);
             w.Call(1098, Egl(w, 3));
         },
         3, {1, 2},
         "GANDOLEX(W) WARNING: Record 3 at file offset 92 cannot be read (Undefined Es Type in record library). "
         "Loading stops there and keeps the calls read before it (2).\n"},
        {"other byte order accepted", [&](TraceWriter& w) { w.Header().byteOrderMark = 0x0001FEFF; calls(w); }, 0,
         {1, 2}, "Processing File... Done\n"},
    };
    for (const Case& c : cases) {
        TraceWriter w(14);
        c.build(w);
        std::string out, err;
        EXPECT_EQ(c.status, LoadCapturing(w, out, &err)) << c.name << "\n" << out;
        EXPECT_NE(std::string::npos, out.find(c.output)) << c.name << "\n" << out;
        EXPECT_EQ(c.calls, Values()) << c.name;
        // Values must be read before this, since closing drops the model. Each case then starts
        // with no calls left from the one before.
        m_reader.Close();
    }
}

// A record whose call cannot be built stops the load there with one warning
// on standard output; the calls before it are kept.
TEST_F(TraceReaderTest, RecordThatCannotBeReadStopsTheLoadThere)
{
    TraceWriter w(14);
    // The middle record's length is right, but its payload is too short for what the call reads.
    // It starts at 64 + 14 = 78, and the good record behind it must not be loaded.
    w.Call(1001, Egl(w, 1)).Call(1099, w.Payload().RawU32(1000)).Call(1001, Egl(w, 2));
    std::string out, err;
    EXPECT_EQ(3, LoadCapturing(w, out, &err));
    EXPECT_EQ("", err);
    EXPECT_EQ(1u, CountOccurrences(out, "GANDOLEX(W) WARNING: Record 2 at file offset 78 cannot be read (its bytes do "
                                        "not hold what its call reads). Loading stops there and keeps the calls read "
                                        "before it (1).\n"))
        << out;
    EXPECT_EQ((Values_{1}), Values());
    EXPECT_TRUE(m_reader.StoppedEarly());

    // The first record: nothing to keep.
    TraceWriter text(14);
    // Here the damage is in the very first record, at offset 64. With no call to keep, the status
    // is 2 and not 3.
    text.Call(1098, Egl(text, 1));
    EXPECT_EQ(2, LoadCapturing(text, out, &err));
    EXPECT_NE(std::string::npos, out.find("Record 1 at file offset 64 cannot be read (Undefined Es Type in record "
                                          "library). Loading stops there and keeps the calls read before it (0).\n"))
        << out;
    EXPECT_EQ("", err);

    // The next open starts afresh.
    TraceWriter good(14);
    good.Call(1001, Egl(good, 1));
    EXPECT_EQ(0, LoadCapturing(good, out, &err));
    EXPECT_FALSE(m_reader.StoppedEarly());
}

TEST_F(TraceReaderTest, FileThatCannotBeOpenedIsNamed)
{
    const std::string path = m_dir.File("missing.gx");
    ::testing::internal::CaptureStdout();
    // A file that cannot be opened gives 4, the same status as a file without calls. The printed
    // error and the null trace tell the two apart.
    EXPECT_EQ(4, m_reader.Open(CDulmString(path.c_str()), true));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("GANDOLEX(M) Opening Trace file: " + path + "\n")) << out;
    EXPECT_NE(std::string::npos, out.find("GANDOLEX(W) ERROR: Cannot open trace file: " + path + "\n")) << out;
    EXPECT_EQ(nullptr, m_reader.GetTrace());
}

// A trace loaded only to be played through reads its records first and then
// builds their calls on several threads to check them: the model, the status
// and what the load prints are those of the load that builds each call as it
// reads it, however many records fail and wherever they lie.
TEST_F(TraceReaderTest, ALoadWithoutStatesEndsAsTheLoadThatTracksThem)
{
    // The damage in these cases is a wrong block size inside a real eglSwapBuffers payload, so the
    // real call classes have to be built to notice it.
    CTraceReader::SetCallFactory(nullptr);
    auto swaps = [](TraceWriter& w, u32 count) {
        for (u32 k = 0; k < count; ++k)
            w.Call(1022, EglSwapBuffers(w, k + 1));
    };
    // A swap whose client-data block claims more than the file holds.
    auto damaged = [](TraceWriter& w) {
        PayloadBuilder p = w.Payload();
        p.I32(kTypeEGLint, 0x3000).U32(kTypeEGLBoolean, 1).U32(kTypeEGLDisplay, 1).U32(kTypeEGLSurface, 2);
        // The block claims 1 MiB and carries no bytes. The record's own length still fits its
        // payload, so reading the records passes over it without trouble and only building the
        // call fails.
        p.U32(kTypeGLuint, 1).U32(kTypeGLuint, 640).U32(kTypeGLuint, 480).BlockWithSize(1, 1u << 20, {});
        w.Call(1022, p);
    };
    struct Case {
        const char* name;
        std::function<void(TraceWriter&)> build;
        u32 calls;  // kept
    };
    // The counts are large so that the records are shared out among several threads. In each
    // damaged case the number kept is the number of swaps before the first bad record.
    const Case cases[] = {
        {"whole, on several threads",
         [&](TraceWriter& w) {
             w.Thread(5);
             swaps(w, 9000);
             w.Thread(6);
             swaps(w, 12000);
         },
         21000},
        {"damaged in a late slice",
         [&](TraceWriter& w) {
             swaps(w, 20000);
             damaged(w);
             swaps(w, 10);
         },
         20000},
        {"damaged twice",
         [&](TraceWriter& w) {
             swaps(w, 3000);
             damaged(w);
             swaps(w, 15000);
             // A thread working on a later slice may meet this second bad record before another
             // one reaches the first. The earlier record must still decide the result, so 3000
             // calls are kept and the warning names that one.
             damaged(w);
             swaps(w, 5);
         },
         3000},
        {"thread changes after the damage",
         [&](TraceWriter& w) {
             w.Thread(5);
             swaps(w, 10);
             damaged(w);
             // This change of thread lies behind the damage. A load that builds calls while
             // reading never gets this far, so the load that reads all records first must not warn
             // about it or set the flag.
             w.Thread(6);
             swaps(w, 10);
         },
         10},
        {"thread changes before the damage",
         [&](TraceWriter& w) {
             w.Thread(5);
             swaps(w, 10);
             // Here the change comes before the damage, so both loads must report it.
             w.Thread(6);
             swaps(w, 10);
             damaged(w);
         },
         20},
        {"damaged first",
         [&](TraceWriter& w) {
             damaged(w);
             swaps(w, 10);
         },
         0},
        {"runs past the end",
         [&](TraceWriter& w) {
             w.Footer().mode = TraceFooter::kNever;
             swaps(w, 9000);
             // Without a footer this record is the last thing in the file, and its claimed 500
             // bytes run past the end. The 9000 swaps before it are kept.
             w.RecordWithLength(1022, 500, EglSwapBuffers(w, 1).Data());
         },
         9000},
    };
    for (const Case& c : cases) {
        TraceWriter w(14);
        c.build(w);
        const std::string path = WriteTrace(w);
        // Everything is copied out of the model, because the reader is closed before the two loads
        // are compared.
        struct Loaded {
            int status;
            std::string out;
            u32 calls;
            std::vector<std::pair<u32, u32>> frames;
            u8 threads;
            bool stopped;
        };
        auto load = [&](bool trackStates) {
            Loaded l;
            ::testing::internal::CaptureStdout();
            l.status = m_reader.Open(CDulmString(path.c_str()), true, trackStates);
            fflush(stdout);
            l.out = ::testing::internal::GetCapturedStdout();
            l.calls = Model() ? Model()->GetCallCount() : 0;
            l.frames = Frames();
            l.threads = Model() ? Model()->GetMultiThreadFlag() : 0;
            l.stopped = m_reader.StoppedEarly();
            m_reader.Close();
            return l;
        };
        const Loaded tracked = load(true);
        const Loaded untracked = load(false);
        EXPECT_EQ(tracked.status, untracked.status) << c.name;
        EXPECT_EQ(tracked.out, untracked.out) << c.name;
        EXPECT_EQ(tracked.calls, untracked.calls) << c.name;
        EXPECT_EQ(tracked.frames, untracked.frames) << c.name;
        EXPECT_EQ(tracked.threads, untracked.threads) << c.name;
        EXPECT_EQ(tracked.stopped, untracked.stopped) << c.name;
        // Comparing with a fixed number catches the case where both loads agree on the same wrong
        // result.
        EXPECT_EQ(c.calls, untracked.calls) << c.name;
    }
}

TEST_F(TraceReaderTest, LoadMessagesInOrder)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1));
    std::string out;
    // This has to be the name under which the fixture writes its trace, since the whole output is
    // compared, paths included.
    const std::string path = m_dir.File("t.gx");
    ASSERT_EQ(0, LoadCapturing(w, out));
    EXPECT_EQ("GANDOLEX(M) Opening Trace file: " + path + "\nGANDOLEX(M) Trace file open : " + path +
                  "\nGANDOLEX(M) Processing File....\nGANDOLEX(M) Processing File... Done\n",
              out);
}

class CProgressLog : public CListener
{
public:
    void OnNotify(u32 key, void* argument) override
    {
        // The argument comes untyped and is taken to be a CTraceProgress, so this listener may be
        // registered only where that type is sent. The fields become text at once, and no pointer
        // is kept after the call.
        CTraceProgress* progress = static_cast<CTraceProgress*>(argument);
        messages.push_back(std::to_string(key) + " " + progress->m_message.c_str() + "|" +
                           std::to_string(progress->m_current) + "/" + std::to_string(progress->m_total));
    }
    std::vector<std::string> messages;
};

TEST_F(TraceReaderTest, ProgressIsReportedAboutOncePerPercent)
{
    TraceWriter w(14);
    // Every hundredth call is a swap, which gives ten frames of 100 calls.
    for (int i = 0; i < 1000; ++i)
        w.Call(i % 100 == 99 ? 1022 : 1001, Egl(w, static_cast<u32>(i)));
    CProgressLog log;
    m_reader.AddListener(0, &log);
    const int status = Load(w);
    // The listener is removed before the status is checked. A failing ASSERT leaves the test at
    // once, and the reader would then still point to the local log.
    m_reader.RemoveListener(0);
    ASSERT_EQ(0, status);

    // This must be an ASSERT, because the checks below index the second and the last but one
    // message.
    ASSERT_GE(log.messages.size(), 50u);
    EXPECT_LE(log.messages.size(), 103u);
    EXPECT_EQ("0 File Read|100/100", log.messages.front());
    EXPECT_EQ("0 Trace Processed|100/100", log.messages.back());
    EXPECT_EQ(0u, log.messages[1].find("0 Frame: 1  @ eglTest |")) << log.messages[1];
    // The prefix also fits "Frame: 10", which is where the last reports fall: frame 10 holds calls
    // 901 to 1000.
    EXPECT_EQ(0u, log.messages[log.messages.size() - 2].find("0 Frame: 1")) << log.messages[log.messages.size() - 2];

    // Each at the first record that ends past the last report by 1% of the
    // file, in float as the reader compares them.
    const u32 size = static_cast<u32>(w.Bytes().size());
    const float total = static_cast<float>(size);
    std::vector<std::string> expected;
    u32 current = 0;
    for (size_t i = 0; i < 1000; ++i) {
        const u32 end = static_cast<u32>(w.RecordOffset(i + 1));
        // The file has a little over 14,000 bytes, so 1% is about 141. Ten records are 140 bytes,
        // just too few, so reports come every eleven records, roughly 90 in all. The same float
        // expression is used on purpose, as integer arithmetic could round differently at a
        // boundary.
        if (static_cast<float>(end) / total > static_cast<float>(current) / total + 0.01f) {
            expected.push_back(std::to_string(end) + "/" + std::to_string(size));
            current = end;
        }
    }
    std::vector<std::string> reported;
    for (const std::string& m : log.messages)
        if (m.find("Frame:") != std::string::npos)
            reported.push_back(m.substr(m.rfind('|') + 1));
    EXPECT_EQ(expected, reported);
}

TEST_F(TraceReaderTest, HeaderWriterMatchesTheFileFormat)
{
    TraceWriter w(14);
    w.Header().secondFlag = 1;
    // Given out of order: the writer must put them down as 3, 5, as the second case below expects.
    w.Header().overrides = {5, 3};
    w.Header().blobs = {MakeBlob(2, "abc"), MakeBlob(4, "")};
    w.Call(1001, Egl(w, 1));
    ASSERT_EQ(0, Load(w));

    struct Case {
        u8 writeRenderState;
        std::vector<u32> overrides;
        std::vector<TraceHeader::Blob> blobs;
    };
    const Case cases[] = {{0, {}, {}}, {1, {3, 5}, {MakeBlob(2, "abc"), MakeBlob(4, "")}}};
    for (const Case& c : cases) {
        // With 0 the overrides and blobs are left out and their counts are written as zero, while
        // the second flag is kept. With 1 both lists are written.
        m_reader.m_writeRenderState = c.writeRenderState;
        IOManager out;
        const std::string path = m_dir.File("header.gx");
        ASSERT_TRUE(out.Open(CDulmString(path.c_str()), false));
        EXPECT_TRUE(m_reader.WriteHeader(out));
        // The output has to be closed before its bytes are read back and compared.
        out.Close();

        TraceHeader expected;
        expected.secondFlag = 1;
        expected.overrides = c.overrides;
        expected.blobs = c.blobs;
        EXPECT_EQ(expected.Serialise(), ReadFileBytes(path)) << int(c.writeRenderState);
    }
    // A writer that cannot write says so.
    IOManager closed;
    EXPECT_FALSE(m_reader.WriteHeader(closed));
}

TEST_F(TraceReaderTest, ReopeningClosesTheEarlierFile)
{
    TraceWriter a(14);
    a.Call(1001, Egl(a, 1));
    TraceWriter b(14);
    b.Call(1001, Egl(b, 7)).Call(1001, Egl(b, 8));
    // There is no Close between the two loads, so the second open has to drop the first file's
    // calls itself. A leftover would show as a 1 in the values.
    ASSERT_EQ(0, Load(a));
    std::string out;
    ASSERT_EQ(0, LoadCapturing(b, out));
    EXPECT_EQ((Values_{7, 8}), Values());
    m_reader.Close();
    EXPECT_EQ(nullptr, m_reader.GetTrace());
}

// ---- streaming -------------------------------------------------------------------------

class StreamingTest : public ReaderFixture
{
protected:
    // Every value NextCall hands out, up to the end of the stream.
    Values_ StreamAll()
    {
        Values_ values;
        CTraceModel* model = Model();
        // Selecting frame 1 puts the stream at its start and must come before the first NextCall.
        model->SelectFrame(1, true);
        while (CCallRecord* record = model->NextCall()) {
            // The value is taken at once, because the model holds only one call and the next
            // NextCall replaces it.
            values.push_back(ValueOf(record));
            // Far above what the tests here write, this limit turns a stream that never ends into
            // a failed comparison instead of a hang.
            if (values.size() > 100000)
                break;
        }
        return values;
    }
};

TEST_F(StreamingTest, EachNextCallYieldsTheNextBuiltCall)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1)).Thread(5).Call(999, Egl(w, 0)).Marker(2).Call(1022, Egl(w, 2)).Marker(3);
    w.Call(2001, Es2(w, kViewport, 3));
    w.RenderStateCall(1001, Egl(w, 100)).RenderStateCall(1001, Egl(w, 101));
    // With false the load keeps no calls. The model has a count of 0 until NextCall starts reading
    // records.
    ASSERT_EQ(0, Load(w, false));
    CTraceModel* model = Model();
    EXPECT_EQ(0u, model->GetCallCount());

    model->SelectFrame(1, true);
    Values_ values;
    while (CCallRecord* record = model->NextCall()) {
        values.push_back(ValueOf(record));
        // One call held at a time, and the engine's cursor stays where it was.
        EXPECT_EQ(record, model->GetCurrentCall());
        EXPECT_EQ(1u, model->GetCurrentCallNumber());
    }
    EXPECT_EQ((Values_{100, 101, 1, 2, 3}), values);
    EXPECT_EQ(nullptr, model->NextCall());
    EXPECT_FALSE(model->StreamAborted());
    // Nothing is tracked while streaming.
    EXPECT_EQ(0u, model->WorkingEglState().boundApi);
    EXPECT_EQ(0, model->WorkingEs2State().viewport[0]);
}

TEST_F(StreamingTest, FileWithoutFooterPlaysToItsEnd)
{
    for (u32 version : {11u, 14u}) {
        TraceWriter w(version);
        w.Footer().mode = TraceFooter::kNever;
        // Calls 5, 10, 15 and 20 are swaps. The last call is one of them, so the count must be 4,
        // with no empty fifth frame.
        for (u32 i = 1; i <= 20; ++i)
            w.Call(i % 5 == 0 ? 1022 : 1001, Egl(w, i));
        std::string out;
        ASSERT_EQ(0, LoadCapturing(w, out, nullptr, false));
        EXPECT_NE(std::string::npos, out.find("Opening Trace file (noMemory): ")) << out;
        Values_ expected;
        for (u32 i = 1; i <= 20; ++i)
            expected.push_back(i);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(expected, StreamAll()) << "version " << version;
        EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
        EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
        EXPECT_EQ(4u, Model()->GetFrameCount());
    }
}

TEST_F(StreamingTest, TruncatedFileEndsWithItsStatus)
{
    TraceWriter w(11);
    w.Call(1001, Egl(w, 1)).Call(1001, Egl(w, 2)).RecordWithLength(1001, 500, Egl(w, 3).Data());
    // The load succeeds because the damaged record is not met until the stream reaches it. The
    // warning and the error status are therefore printed during StreamAll.
    ASSERT_EQ(0, Load(w, false));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ((Values_{1, 2}), StreamAll());
    // Asking again after the end must return null and print nothing more. The exact comparison
    // below would fail if the messages came twice.
    EXPECT_EQ(nullptr, Model()->NextCall());
    // A version 11 header has 56 bytes, as it lacks the two 4-byte counts of version 14. The third
    // record is therefore at 56 + 2 * 14 = 84.
    EXPECT_EQ("GANDOLEX(W) WARNING: Record 3 at file offset 84 cannot be read (it runs past the end of the file). "
              "Loading stops there and keeps the calls read before it (2).\n"
              "GANDOLEX(M) Processing File... Done with Errors:3\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_FALSE(Model()->StreamAborted());
    EXPECT_TRUE(m_reader.StoppedEarly());
}

TEST_F(StreamingTest, RecordThatCannotBeReadEndsTheStream)
{
    struct Case {
        u16 id;
        const char* reason;
    };
    const Case cases[] = {
        {1099, "its bytes do not hold what its call reads"},
        {1098, "Undefined Es Type in record library"},
    };
    for (const Case& c : cases) {
        TraceWriter w(14);
        w.Call(1001, Egl(w, 1)).Call(c.id, w.Payload().RawU32(1000)).Call(1001, Egl(w, 2));
        ASSERT_EQ(0, Load(w, false));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ((Values_{1}), StreamAll());
        EXPECT_EQ(nullptr, Model()->NextCall());
        EXPECT_EQ(std::string("GANDOLEX(W) WARNING: Record 2 at file offset 78 cannot be read (") + c.reason +
                      "). Loading stops there and keeps the calls read before it (1).\n"
                      "GANDOLEX(M) Processing File... Done with Errors:3\n",
                  ::testing::internal::GetCapturedStdout());
        EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(m_reader.StoppedEarly());
    }
}

// The next swap is built from the bytes the read window holds, never past
// them, and the stream goes on from where it stood.
TEST_F(StreamingTest, ReadAheadBuildsTheNextSwapInsideTheReadWindowOnly)
{
    TraceWriter w(14);
    w.Call(1001, Egl(w, 1)).Thread(5).Call(1022, Egl(w, 2)).Call(1001, Egl(w, 3));
    // The 8000-byte record builds no call and serves only as distance. With a 4096-byte window the
    // second swap cannot be in the window along with the first, so the read-ahead finds nothing.
    // The default window holds both.
    w.Call(999, w.Payload().Bytes(std::vector<u8>(8000, 7))).Call(1022, Egl(w, 4));
    struct Case {
        u32 window;
        u32 secondSwap;  // what the read-ahead after the first swap finds; 0 for nothing
    };
    for (const Case& c : {Case{MemoryManager::kWindowSize, 4}, Case{4096, 0}}) {
        SCOPED_TRACE(c.window);
        // The window is set before the load, so that the file is read through it from the start.
        MemoryManager::Instance().Allocate(c.window);
        ASSERT_EQ(0, Load(w, false));
        CTraceModel* model = Model();
        model->SelectFrame(1, true);
        auto readAhead = [&]() -> u32 {
            const u32 at = MemoryManager::Instance().GetPosition();
            std::unique_ptr<CApiCall> swap(model->ReadAheadToSwap());
            // Looking ahead must leave the read position alone, or the next NextCall would skip
            // records. The caller owns the call it gets back, so the unique_ptr frees it.
            EXPECT_EQ(at, MemoryManager::Instance().GetPosition());
            return swap ? static_cast<CTestEglCall*>(swap.get())->m_value.GetValue() : 0;
        };
        EXPECT_EQ(2u, readAhead());
        Values_ values;
        // Two steps give call 1 and the first swap, so the read-ahead below has to look for the
        // second one.
        for (int i = 0; i < 2; ++i)
            values.push_back(ValueOf(model->NextCall()));
        EXPECT_EQ(c.secondSwap, readAhead());
        // Asked again, it gives the same answer, since the first look consumed nothing.
        EXPECT_EQ(c.secondSwap, readAhead());
        while (CCallRecord* record = model->NextCall())
            values.push_back(ValueOf(record));
        EXPECT_EQ((Values_{1, 2, 3, 4}), values);
        EXPECT_EQ(0u, readAhead());
        m_reader.Close();
    }
    // The window belongs to a shared instance that outlives this test, so its usual size is put
    // back for the tests that follow.
    MemoryManager::Instance().Allocate(MemoryManager::kWindowSize);
}

TEST_F(StreamingTest, ManyFramesKeepTheModelSmall)
{
    TraceWriter w(14);
    for (u32 i = 0; i < 3000; ++i)
        w.Call(1022, Egl(w, i));
    ASSERT_EQ(0, Load(w, false));
    EXPECT_EQ(3000u, StreamAll().size());
    CTraceModel* model = Model();
    // The counts cover all that was played, although the calls and the frames between are no
    // longer held.
    EXPECT_EQ(3000u, model->GetFrameCount());
    EXPECT_EQ(3000u, model->GetCallCount());
    EXPECT_EQ(nullptr, model->GetFrame(2));  // played as frame 1; the frames between are not kept
    EXPECT_NE(nullptr, model->GetFrame(3001));
}

} // namespace
