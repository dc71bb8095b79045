/*
 * Connects trace loading to frame seeking. LoadTrace hands the loaded model to SetAnalysisTrace,
 * which binds a new player to it, and AnalyseFrame and Abort forward to that player or do nothing
 * without one. Close deletes the player but keeps the model pointer, so SetAnalysisTrace must run
 * again before another frame can play.
 */
#include "core/AdvancedPlaybackInterface.h"

#include "core/AnalysisPlayback.h"
#include "core/Log.h"
#include "core/TraceModel.h"

AdvancedPlaybackInterface::AdvancedPlaybackInterface() : m_analysis(nullptr) {}

AdvancedPlaybackInterface::~AdvancedPlaybackInterface()
{
    delete m_analysis;
    m_analysis = nullptr;
}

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
    // Dropped before the checks below, so a refused model leaves no player bound to the former
    // one.
    delete m_analysis;
    m_analysis = nullptr;
    if (!model)
        return false;
    if (!model->IsRecordedWithData()) {
        LogMessage("Current trace file recorded without Data....Abort");
        return false;
    }
    // More than one thread only brings a warning; missing client data is what refuses a trace.
    if (model->GetMultiThreadFlag())
        LogMessage("Current trace contain more than one thread.... Playback could crash.");
    m_analysis = new CAnalysisPlayback();
    m_analysis->SetTrace(model);
    return true;
}

bool AdvancedPlaybackInterface::AnalyseFrame(u32 frame)
{
    // A frame number beyond int range is outside every trace: Analyse refuses it.
    return m_analysis ? m_analysis->Analyse(frame > 0x7FFFFFFFu ? -1 : static_cast<int>(frame)) : false;
}

void AdvancedPlaybackInterface::Abort()
{
    if (m_analysis)
        m_analysis->Abort();
}

void AdvancedPlaybackInterface::Close()
{
    delete m_analysis;
    m_analysis = nullptr;
    if (m_traceModel)
        m_traceModel->Rewind();
}
