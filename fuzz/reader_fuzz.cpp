// libFuzzer target over the trace reader and model: each input is loaded as a
// trace file in memory (and walked through every model operation) and then
// streamed call by call. Calls come from every family's own factory (EGL, ES2,
// ES3, ES1, extensions), so that their readers, their state hooks (which the
// model runs while loading) and the snapshots of the tracked states are
// exercised too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "core/MemoryManager.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"
#include "model/ApiTypeBase.h"
#include "model/CallInfo.h"
#include "state/EglAnalysisState.h"
#include "state/Es1AnalysisState.h"
#include "state/Es2AnalysisState.h"

namespace {

int g_file = -1;
std::string g_path;
std::ostringstream g_discard;

void PrintFields(CCallRecord* record)
{
    CGenCallInfo* info = record->GetCallInfo();
    if (info && info->GetFields()) {
        CDulmString text, raw;
        for (SApiTypeBase* value : *info->GetFields()) {
            value->Print(text, &raw);
            value->Print(text);
        }
    }
    record->ReleaseCallInfo();
}

void WalkModel(CTraceModel& model)
{
    const u32 frames = model.GetFrameCount();
    CEglAnalysisState egl;
    CEs1AnalysisState es1;
    CEs2AnalysisState es2;
    for (u32 f = 1; f <= frames + 1; ++f) {
        model.SelectFrame(f, true);
        model.GetFrameEglState(f, egl);
        model.GetFrameEs1State(f, es1);
        model.GetFrameEs2State(f, es2);
        model.CallsInFrame(f);
        while (CCallRecord* record = model.NextCall())
            PrintFields(record);
    }
    const u32 calls = model.GetCallCount();
    for (u32 index : {0u, calls / 2, calls ? calls - 1 : 0u, calls}) {
        model.GetEglStateAtCall(index, egl);
        model.GetEs1StateAtCall(index, es1);
        model.GetEs2StateAtCall(index, es2);
        model.GetFrameOfCall(index);
    }
    if (CCallRecord* record = model.GetCall(1))
        model.PrintCall(record);
    model.RebuildStatesFrom(1);
    model.RemoveFrame(2);
    model.RebuildStatesFrom(2);
    model.GetFrameCount();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_file = memfd_create("trace", 0);
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    CTraceReader::SetCallFactory(nullptr);
    // The reader's console lines are not what is being tested.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    std::cerr.rdbuf(g_discard.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ftruncate(g_file, 0) != 0 || (size && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)))
        return 0;
    g_discard.str("");

    // A window of its own size for each pass: poisoning the full 20 MiB window
    // twice per input would take most of the time under the address sanitizer.
    // A small one makes the reads cross window refills.
    const u32 window = size && (data[size - 1] & 1) ? 4096u : (1u << 20);

    CTraceReader& reader = CTraceReader::Instance();
    MemoryManager::Instance().Allocate(window);
    reader.Open(CDulmString(g_path.c_str()), true);
    if (CTraceModel* model = reader.GetTrace())
        WalkModel(*model);
    reader.Close();

    MemoryManager::Instance().Allocate(window);
    reader.Open(CDulmString(g_path.c_str()), false);
    if (CTraceModel* model = reader.GetTrace()) {
        model->SelectFrame(1, true);
        for (u32 n = 0; n < 100000; ++n) {
            CCallRecord* record = model->NextCall();
            if (!record)
                break;
            PrintFields(record);
        }
    }
    reader.Close();
    return 0;
}
