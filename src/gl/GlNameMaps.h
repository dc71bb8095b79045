#pragma once
// The recorded-to-live name map of one object kind, typed by the kind: its
// members take only recorded names of that kind (model/RecordedName.h).

#include "core/Types.h"
#include "model/RecordedName.h"

template <ENameKind K, u32 (*GetLive)(u32), void (*SetLive)(u32, u32), void (*RemoveLive)(u32)>
struct SGlNames
{
    typedef TRecordedName<K> Name;
    static u32 Get(Name recorded) { return GetLive(recorded.Recorded()); }
    static void Set(Name recorded, u32 live) { SetLive(recorded.Recorded(), live); }
    static void Remove(Name recorded) { RemoveLive(recorded.Recorded()); }
};

// The removal of a map that keeps every entry: a deleted name maps to its old
// live one until it is generated again.
inline void GlKeepName(u32) {}
