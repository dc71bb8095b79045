#pragma once

#include "model/NamedTypes.h"

class CTrace;

// First base of the client-array pointer calls (glVertexPointer and the like).
// The recorded pointer is read as a bare value: the array data is recorded with
// each draw that uses it. The player hands m_pointerPlayback to the live
// pointer function.
class XXXYYYPointer
{
public:
    virtual ~XXXYYYPointer() = default;

    // The end of the stream constructor of every pointer call.
    void InitPlaybackPointer(CTrace&) { m_pointerPlayback = m_pointer; }

    TPointer m_pointerPlayback;
    TPointer m_pointer;
};
