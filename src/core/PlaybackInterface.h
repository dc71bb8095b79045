#pragma once

#include "core/Types.h"

class CPlayback;
class CTraceModel;

// The option numbers of PlaybackInterface::SetOption; the numbers are the
// interface (1 is unused and ignored, like anything above the last).
enum EPlaybackOption : int
{
    kOptionSync = 0,
    kOptionSkipCallOnError = 2,
    kOptionSkipRangeStart = 3,
    kOptionSkipRangeEnd = 4,
    kOptionFrameEndHook = 5,
};

// The simple front end: loads a trace through the reader singleton, owns one
// playback engine, passes the options on to it and plays every frame once.
// The model is borrowed from the reader; destruction closes the reader.
class PlaybackInterface
{
public:
    PlaybackInterface();
    virtual ~PlaybackInterface();
    PlaybackInterface(const PlaybackInterface&) = delete;
    PlaybackInterface& operator=(const PlaybackInterface&) = delete;

    virtual void SetTrace(CTraceModel* model);
    virtual CTraceModel* GetTrace() { return m_traceModel; }
    // Deletes the engine and rewinds the model.
    virtual void Release();
    // One of EPlaybackOption (a number outside it is ignored).
    virtual void SetOption(int option, int value);

    // False only for a file the reader refused; throws the text "Exception
    // trying process file" when the reader lets an exception out.
    // trackStates: the tracked state of every frame is kept, for seeking.
    bool Load(const char* path, bool inMemory, bool trackStates = true);
    // Every frame in memory, or the streamed trace; false without a model to
    // play, when the playback aborted, or when the trace could not be read to
    // its end (what was read is played all the same).
    bool Play();
    // Whether the reader got through the whole file: no record it had to stop at.
    bool ReadWhole() const;
    void Stop();
    bool PlayFrame(u32 frame);
    void ReleasePlayback();

protected:
    CPlayback* Engine();

    CTraceModel* m_traceModel;  // borrowed from the reader
    CPlayback* m_playback;      // owned, created on first need
    bool m_inMemory;
};
