#pragma once

#include "core/PlaybackInterface.h"

// The front end of frame seeking: loads the whole trace in memory and plays
// chosen frames, each after restoring the tracked state of its start.
//
// STAND-IN until the frame-seeking player exists: loading and its checks are
// real, AnalyseFrame plays nothing and returns false.
class AdvancedPlaybackInterface : public PlaybackInterface
{
public:
    AdvancedPlaybackInterface() {}
    ~AdvancedPlaybackInterface() override {}

    bool LoadTrace(const char* path, bool inMemory);
    // The base's SetTrace with a result (C++ cannot hide a virtual by return
    // type): false for a model it cannot play.
    bool SetAnalysisTrace(CTraceModel* model);
    bool AnalyseFrame(u32 frame);
};
