#include "core/AdvancedPlaybackInterface.h"

#include "core/Log.h"
#include "core/TraceModel.h"

// Stand-in: the frame-seeking player replaces this file.

bool AdvancedPlaybackInterface::LoadTrace(const char* path, bool inMemory)
{
    if (!Load(path, inMemory))
        return false;
    if (m_traceModel && m_traceModel->GetMultiThreadFlag())
        LogMessage("Current trace contain more than one thread....Unsupported.");
    return SetAnalysisTrace(m_traceModel);
}

bool AdvancedPlaybackInterface::SetAnalysisTrace(CTraceModel* model)
{
    m_traceModel = model;
    if (!model)
        return false;
    if (model->IsRecordedWithData()) {
        if (model->GetMultiThreadFlag())
            LogMessage("Current trace contain more than one thread.... Playback could crash.");
        return true;
    }
    LogMessage("Current trace file recorded without Data....Abort");
    return false;
}

bool AdvancedPlaybackInterface::AnalyseFrame(u32)
{
    return false;
}
