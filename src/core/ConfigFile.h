#pragma once

#include "core/DulmString.h"
#include "core/Types.h"

class CHostConfig;

// Settings shared with the recording side. g_traceFileName (core/HostConfig.h)
// is the trace file to write.
extern u8 g_recordData;       // client data is recorded
extern u8 g_saveFrameBuffer;  // the frame buffer is saved
extern u32 g_startFrame;      // first frame to record
extern u32 g_endFrame;        // last frame to record
extern u32 g_recordFrame;     // the recording side's frame counter
extern u8 g_configRead;       // ReadConfig has run
extern u8 g_networkControl;
extern int g_callTrace;       // above 1: OnCallHook logs every call
extern u8 g_hookEnabled;
extern u8 g_hookTimer;        // OnCallHook attaches its timer
extern CDulmString g_packageName;  // the recording application's identifier

// Reads a configuration file ("gandolex.cfg") into the host paths and the
// settings above. A missing file ends the process with status -1.
void ReadConfig(CHostConfig* config, const char* path);

// Writes the host paths and the trace name in the form ReadConfig reads, with
// data recording on and frames 0 to 1. False when the file cannot be written.
bool WriteConfig(const CHostConfig* config, const char* path);
