#pragma once

#include "core/PlaybackInterface.h"

class CAnalysisPlayback;

// The front end of frame seeking: loads the whole trace in memory and plays
// chosen frames through the frame-seeking player, each after restoring the
// tracked state of its start. Options given through SetOption reach only the
// base's engine, which this front end never plays with.
class AdvancedPlaybackInterface : public PlaybackInterface
{
public:
    AdvancedPlaybackInterface();
    ~AdvancedPlaybackInterface() override;

    bool LoadTrace(const char* path, bool inMemory);
    // The frame-seeking counterpart of SetTrace (a virtual cannot be hidden by
    // one with a result): always drops the current frame-seeking player; false
    // for no model or one recorded without client data.
    bool SetAnalysisTrace(CTraceModel* model);
    // False without a frame-seeking player.
    bool AnalyseFrame(u32 frame);
    void Abort();
    // Deletes the frame-seeking player and rewinds the model.
    void Close();
    void Release() override { Close(); }

protected:
    CAnalysisPlayback* m_analysis;  // owned
};
