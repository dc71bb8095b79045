/*
 * Checks how recorded EGL calls change the tracked state. Each test writes call records in memory,
 * reads them back through the record reader and applies them in order with UpdateState, then
 * compares the resulting records and current handles with what was written. A table covers the
 * separate rules, and two further tests cover the return values and traces recorded without client
 * data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EglCallReading.h"
#include "egl/EglCall.h"
#include "state/EglAnalysisState.h"
#include "support/EglRecords.h"

namespace {

const i32 kNone = 0x3038;
const i32 kClientVersion = 0x3098;
typedef std::vector<i32> List;

// Copies a stored list, including its terminator, into a vector so that it can be compared and
// printed. An array without data gives an empty vector.
std::vector<i32> Words(const CAttribArray& a)
{
    return a.GetData() ? std::vector<i32>(a.GetData(), a.GetData() + a.GetCount()) : std::vector<i32>();
}

// Reads every record of the writer through the factory and applies it to the
// state, as loading does; the results of UpdateState are collected.
std::vector<bool> Apply(const TraceWriter& w, CEglAnalysisState& state, size_t records)
{
    // The caller states how many records to read, starting from the first, and must not ask for
    // more than the writer holds.
    EglRecordReader reader(w);
    EXPECT_TRUE(reader.IsOpen());
    std::vector<bool> results;
    for (size_t n = 0; n < records; ++n) {
        std::unique_ptr<CApiCall> call = reader.Read(n);
        EXPECT_NE(call, nullptr) << "record " << n;
        // Nothing left unread means that the call object consumed exactly the fields written, so a
        // layout mismatch shows here and not as a strange state later.
        EXPECT_EQ(reader.Unread(), 0) << "record " << n;
        if (call)
            results.push_back(static_cast<CEglCall*>(call.get())->UpdateState(&state));
    }
    return results;
}

// One row of the table: calls fills a trace of the given version and check examines the state
// after all of it was applied. The check returns nothing, as the ASSERT macros need, so a failed
// one ends only that row.
struct Case
{
    const char* name;
    u32 version;
    std::function<void(EglRecords&)> calls;
    std::function<void(const CEglAnalysisState&)> check;
};

const List kConfig = {0x3024, 8, 0x3023, 8, kNone};

TEST(EglStateHooks, TableOfCalls)
{
    const Case cases[] = {
        {"client version from the context attributes", 14,
         [](EglRecords& e) {
             e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 2, kNone}, kConfig);
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(2u, s.clientVersion);
             const CEglContextRecord* c = s.contexts.Find(0xC1);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(0xD1u, c->display);
             EXPECT_EQ(3u, c->config);
             EXPECT_EQ((List{kClientVersion, 2, kNone}), Words(c->contextAttribs));
             EXPECT_EQ(kConfig, Words(c->configAttribs));
         }},
        {"the last client version of a list wins", 14,
         [](EglRecords& e) {
             // The scan goes on after the first match: version 1 is read, then replaced by 3.
             e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 1, kClientVersion, 3, kNone}, {});
         },
         [](const CEglAnalysisState& s) { EXPECT_EQ(3u, s.clientVersion); }},
        {"a null list keeps the client version and stores an empty list", 14,
         [](EglRecords& e) {
             e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 2, kNone}, {});
             // The empty list stands for a null pointer. It holds no version key, so the 2 set by
             // the first context stays.
             e.CreateContext(0xC2, 0xD1, 3, 0xC1, {}, {});
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(2u, s.clientVersion);
             ASSERT_NE(s.contexts.Find(0xC2), nullptr);
             EXPECT_EQ(0u, s.contexts.Find(0xC2)->contextAttribs.GetCount());
             EXPECT_EQ(0xC1u, s.contexts.Find(0xC2)->shareContext);
         }},
        {"values are only keys' partners: a version as a value is not a key", 14,
         [](EglRecords& e) {
             // The list reads as the pairs 0x3024 with 0x3098 and 0x3023 with 8. A search through
             // single words would find 0x3098 and take 0x3023 for the version.
             e.CreateContext(0xC1, 0xD1, 3, 0, {0x3024, kClientVersion, 0x3023, 8, kNone}, {});
         },
         [](const CEglAnalysisState& s) { EXPECT_EQ(0u, s.clientVersion); }},
        {"a list without its terminator is read to its recorded end and terminated", 14,
         [](EglRecords& e) {
             // The first list has whole pairs and only gains a terminator. The second ends in a
             // key without a value, so 0x3023 is dropped and the terminator follows the 8.
             e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 2}, {0x3024, 8, 0x3023});
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(2u, s.clientVersion);
             EXPECT_EQ((List{kClientVersion, 2, kNone}), Words(s.contexts.Find(0xC1)->contextAttribs));
             EXPECT_EQ((List{0x3024, 8, kNone}), Words(s.contexts.Find(0xC1)->configAttribs));
         }},
        {"a key without its value is not used", 14,
         [](EglRecords& e) {
             // The version key is the last word, with no value to read, so neither the version nor
             // the stored list shows it.
             e.CreateContext(0xC1, 0xD1, 3, 0, {0x3024, 8, kClientVersion}, {});
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(0u, s.clientVersion);
             EXPECT_EQ((List{0x3024, 8, kNone}), Words(s.contexts.Find(0xC1)->contextAttribs));
         }},
        {"two creations under one handle leave the second", 14,
         [](EglRecords& e) {
             e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 1, kNone}, {});
             // Config 4 and version 2 replace config 3 and version 1, and the count stays at 1
             // because the handle is the key.
             e.CreateContext(0xC1, 0xD1, 4, 0, {kClientVersion, 2, kNone}, {});
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(1, s.contexts.GetCount());
             EXPECT_EQ(4u, s.contexts.Find(0xC1)->config);
             EXPECT_EQ((List{kClientVersion, 2, kNone}), Words(s.contexts.Find(0xC1)->contextAttribs));
         }},
        {"a failed creation enters a record under 0", 14,
         [](EglRecords& e) {
             // Error applies to the next record only, so it is given again for the second
             // creation. Neither the error nor the 0 handle stops the record from being stored.
             e.Error(0x3005).CreateContext(0, 0xD1, 3, 0, {}, {});  // EGL_BAD_CONFIG
             e.Error(0x3005).CreateWindowSurface(0, 0xD1, 3, 0x77, 32, 32, {}, {});
         },
         [](const CEglAnalysisState& s) {
             EXPECT_NE(s.contexts.Find(0), nullptr);
             EXPECT_NE(s.surfaces.Find(0), nullptr);
         }},
        {"destroying the current context keeps it current; unknown handles change nothing", 14,
         [](EglRecords& e) {
             e.CreateContext(0xC1, 0xD1, 3, 0, {}, {});
             e.CreateContext(0xC2, 0xD1, 3, 0, {}, {});
             e.CreateContext(0xC3, 0xD1, 3, 0, {}, {});
             e.MakeCurrent(0xD1, 0, 0, 0xC2);
             e.DestroyContext(0xD1, 0xC2);
             e.DestroyContext(0xD1, 0xCF);
             e.DestroySurface(0xD1, 0x5F);
         },
         [](const CEglAnalysisState& s) {
             // The field holds a plain handle, so it can name a context that no longer has a
             // record. Code that looks it up must expect to find nothing.
             EXPECT_EQ(0xC2u, s.currentContext);
             ASSERT_EQ(2, s.contexts.GetCount());
             EXPECT_EQ(0xC1u, s.contexts.KeyAt(0));
             EXPECT_EQ(0xC3u, s.contexts.KeyAt(1));  // the last moved into the hole
             EXPECT_EQ(0, s.surfaces.GetCount());
         }},
        {"a window surface keeps its window, size and lists; destroying drops it", 14,
         [](EglRecords& e) {
             e.CreateWindowSurface(0x51, 0xD1, 3, 0x77, 320, 200, {0x3086, 0x3089, kNone}, kConfig);
             e.CreateWindowSurface(0x52, 0xD1, 3, 0x78, 64, 64, {}, {});
             // Only the second surface goes, which shows that destruction is by handle and leaves
             // the first one's fields intact.
             e.DestroySurface(0xD1, 0x52);
         },
         [](const CEglAnalysisState& s) {
             ASSERT_EQ(1, s.surfaces.GetCount());
             const CEglSurfaceRecord* r = s.surfaces.Find(0x51);
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(0xD1u, r->display);
             EXPECT_EQ(3u, r->config);
             EXPECT_EQ(0x77u, r->window.m_window.GetValue());
             EXPECT_EQ(320u, r->width);
             EXPECT_EQ(200u, r->height);
             EXPECT_EQ((List{0x3086, 0x3089, kNone}), Words(r->surfaceAttribs));
             EXPECT_EQ(kConfig, Words(r->configAttribs));
         }},
        {"eglSwapInterval before eglGetDisplay changes nothing, after it sets the interval", 14,
         [](EglRecords& e) {
             // An interval for an unknown display is ignored and makes no entry, in contrast to
             // eglInitialize in the next row.
             e.SwapInterval(0xD1, 0);
             e.GetDisplay(0xD2, 5);
             e.SwapInterval(0xD2, 0);
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(nullptr, s.displays.Find(0xD1));
             ASSERT_NE(s.displays.Find(0xD2), nullptr);
             // A display starts with an interval of 1, so reading 0 here proves that the second
             // call took effect.
             EXPECT_EQ(0u, s.displays.Find(0xD2)->swapInterval);
             EXPECT_EQ(5u, s.displays.Find(0xD2)->nativeDisplay);
             EXPECT_EQ(0u, s.displays.Find(0xD2)->initialized);
         }},
        {"eglInitialize marks its display, EGL_FALSE unmarks it, eglGetDisplay keeps the mark", 14,
         [](EglRecords& e) {
             e.Initialize(0xD1);  // no eglGetDisplay first: the entry is made
             // Fills in the native display of the entry that eglInitialize made, without clearing
             // its initialised mark.
             e.GetDisplay(0xD1, 7);
             e.Initialize(0xD2);
             // Returns gives the next record a result of 0, and the mark follows that recorded
             // result: 1 from the first call, 0 from this one.
             e.Returns(0).Initialize(0xD2);
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(1u, s.displays.Find(0xD1)->initialized);
             EXPECT_EQ(7u, s.displays.Find(0xD1)->nativeDisplay);
             EXPECT_EQ(1u, s.displays.Find(0xD1)->swapInterval);
             EXPECT_EQ(0u, s.displays.Find(0xD2)->initialized);
         }},
        {"a release stores zeros and the display", 14,
         [](EglRecords& e) {
             e.MakeCurrent(0xD1, 0x51, 0x52, 0xC1, 3, kConfig);
             e.MakeCurrent(0xD1, 0, 0, 0);
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(0xD1u, s.currentDisplay);
             // The OR is 0 only if all three handles are 0.
             EXPECT_EQ(0u, s.currentContext | s.drawSurface | s.readSurface);
         }},
        {"eglMakeCurrent of a version 8 trace is tracked too", 8,
         [](EglRecords& e) {
             // Written without a config or its list, unlike the release row above, which uses
             // version 14.
             e.MakeCurrent(0xD1, 0x51, 0x52, 0xC1);
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(0xD1u, s.currentDisplay);
             EXPECT_EQ(0xC1u, s.currentContext);
             EXPECT_EQ(0x51u, s.drawSurface);
             EXPECT_EQ(0x52u, s.readSurface);
         }},
        {"eglBindAPI", 14,
         [](EglRecords& e) {
             e.BindAPI(0x30A0);
         },
         [](const CEglAnalysisState& s) { EXPECT_EQ(0x30A0u, s.boundApi); }},
        {"eglTerminate of one display drops every display's records", 14,
         [](EglRecords& e) {
             // The objects are spread over two displays and the second is current, so terminating
             // only the first shows that the reset is not limited to its own objects.
             e.GetDisplay(0xD1, 0).Initialize(0xD1).GetDisplay(0xD2, 1).Initialize(0xD2);
             e.BindAPI(0x30A0);
             e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 2, kNone}, {});
             e.CreateContext(0xC2, 0xD2, 3, 0, {}, {});
             e.CreateWindowSurface(0x51, 0xD2, 3, 0x77, 32, 32, {}, {});
             e.MakeCurrent(0xD2, 0x51, 0x51, 0xC2);
             e.Terminate(0xD1);
         },
         [](const CEglAnalysisState& s) {
             // The counts are never negative, so one sum checks all three maps.
             EXPECT_EQ(0, s.contexts.GetCount() + s.displays.GetCount() + s.surfaces.GetCount());
             EXPECT_EQ(0u, s.currentContext | s.currentDisplay | s.drawSurface | s.readSurface | s.boundApi |
                               s.clientVersion);
         }},
        {"eglCreatePbufferSurface and untracked calls change nothing", 14,
         [](EglRecords& e) {
             // The pbuffer creation succeeds with handle 0x59, yet no surface record appears.
             e.CreatePbufferSurface(0x59, 0xD1, 3, {0x3057, 16, 0x3056, 16, kNone});
             e.SwapBuffers(0xD1, 0x59, 0);
             e.GetError(0x3000);
         },
         [](const CEglAnalysisState& s) {
             EXPECT_EQ(0, s.contexts.GetCount() + s.displays.GetCount() + s.surfaces.GetCount());
             EXPECT_EQ(0u, s.currentDisplay);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EglRecords e(c.version);
        c.calls(e);
        // Each row gets a fresh state and writer, so rows do not depend on their order.
        CEglAnalysisState state;
        Apply(e.Writer(), state, e.Count());
        c.check(state);
    }
}

TEST(EglStateHooks, HookedCallsAnswerTrueTheOthersFalse)
{
    EglRecords e;
    e.CreatePbufferSurface(0x59, 0xD1, 3, {}).SwapInterval(0xD1, 0).SwapBuffers(0xD1, 0x59, 0).GetError(0x3000);
    CEglAnalysisState state;
    // The answer tells whether a call has a hook, not whether the state changed: both true results
    // come from calls that leave this state as it was.
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), Apply(e.Writer(), state, 4));
}

// Without client data the lists are bare pointers: the records hold empty lists.
TEST(EglStateHooks, TraceWithoutClientDataStoresEmptyLists)
{
    EglRecords e;
    // Set before any record is written, so the whole trace is marked as recorded without data.
    e.Writer().Header().recordedWithData = 0;
    e.CreateContext(0xC1, 0xD1, 3, 0, {kClientVersion, 2, kNone}, kConfig);
    e.CreateWindowSurface(0x51, 0xD1, 3, 0x77, 320, 200, {}, kConfig);
    CEglAnalysisState state;
    Apply(e.Writer(), state, 2);
    ASSERT_NE(state.contexts.Find(0xC1), nullptr);
    EXPECT_EQ(0u, state.contexts.Find(0xC1)->contextAttribs.GetCount());
    // A version of 2 was passed, but its list cannot be read back, so no version is found.
    EXPECT_EQ(0u, state.clientVersion);
    ASSERT_NE(state.surfaces.Find(0x51), nullptr);
    EXPECT_EQ(0u, state.surfaces.Find(0x51)->configAttribs.GetCount());
}

}  // namespace
