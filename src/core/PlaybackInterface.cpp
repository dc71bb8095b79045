#include "core/PlaybackInterface.h"

#include "core/DulmString.h"
#include "core/Log.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "core/TraceReader.h"

PlaybackInterface::PlaybackInterface() : m_traceModel(nullptr), m_playback(nullptr), m_inMemory(false) {}

PlaybackInterface::~PlaybackInterface()
{
    ReleasePlayback();
    CTraceReader::Instance().Close();
}

CPlayback* PlaybackInterface::Engine()
{
    if (!m_playback)
        m_playback = new CPlayback();
    return m_playback;
}

void PlaybackInterface::SetTrace(CTraceModel* model)
{
    m_traceModel = model;
    Engine()->SetTrace(model);
}

void PlaybackInterface::Release()
{
    ReleasePlayback();
    if (m_traceModel)
        m_traceModel->Rewind();
}

void PlaybackInterface::ReleasePlayback()
{
    delete m_playback;
    m_playback = nullptr;
}

void PlaybackInterface::SetOption(int option, int value)
{
    CPlayback* engine = Engine();
    switch (option) {
    case kOptionSync:
        engine->SetSync(value >= 1);
        break;
    case kOptionSkipCallOnError:
        engine->SetSkipCallOnError(value >= 1);
        break;
    case kOptionSkipRangeStart:
        engine->SetSkipFrameRange(value, -1);
        break;
    case kOptionSkipRangeEnd:
        engine->SetSkipFrameRange(-1, value);
        break;
    case kOptionFrameEndHook:
        engine->SetFrameEndHook(value != 0);
        break;
    default:
        break;
    }
}

bool PlaybackInterface::Load(const char* path, bool inMemory, bool trackStates)
{
    m_inMemory = inMemory;
    CTraceReader& reader = CTraceReader::Instance();
    try {
        int status = reader.Open(CDulmString(path), inMemory, trackStates);
        if (status == CTraceReader::kBadFile) {
            LogMessage("*** Error loading file ***");
            return false;
        }
        m_traceModel = reader.GetTrace();
        return true;
    } catch (...) {
        LogMessage("Exception processing trace file");
        throw "Exception trying process file";
    }
}

bool PlaybackInterface::Play()
{
    CPlayback* engine = Engine();
    m_traceModel = CTraceReader::Instance().GetTrace();
    engine->SetTrace(m_traceModel);
    if (!m_traceModel || !m_traceModel->IsRecordedWithData())
        return false;
    const bool played = m_inMemory ? engine->PlayAllFrames() : engine->PlayFirstFrame();
    return played && ReadWhole();
}

bool PlaybackInterface::ReadWhole() const
{
    return !CTraceReader::Instance().StoppedEarly();
}

void PlaybackInterface::Stop()
{
    if (m_playback)
        m_playback->Abort();
}

bool PlaybackInterface::PlayFrame(u32 frame)
{
    CPlayback* engine = Engine();
    engine->SetTrace(m_traceModel);
    return engine->PlayFrame(static_cast<u16>(frame));
}
