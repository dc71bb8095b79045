#pragma once
// The recorded-to-live name map of one object kind, typed by the kind: its
// members take only recorded names of that kind (model/RecordedName.h); and
// the generation and deletion of names over such a map, the same for every
// family whose calls carry the name array in their argument view (names()).

#include <vector>

#include "core/CallActions.h"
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

// The live names one call hands the driver, kept from call to call: a warm
// call allocates nothing.
inline std::vector<u32>& GlLiveNames()
{
    static std::vector<u32> names;
    return names;
}

// glGen*: each recorded name of the call's name array gets a live one.
template <typename Names, typename Call, typename Args, typename Entry>
EActionResult GlGenNames(Call&, const Args& args, Entry gen)
{
    if (!gen)
        return kActionReturnFalse;
    const TRecordedNames<Names::Name::kKind> recorded = args.names();
    if (recorded.empty())
        return kActionContinue;
    std::vector<u32>& live = GlLiveNames();
    live.assign(recorded.size(), 0);
    gen(static_cast<i32>(live.size()), live.data());
    for (u32 i = 0; i < recorded.size(); ++i)
        Names::Set(recorded[i], live[i]);
    return kActionContinue;
}

// glDelete*: the live names of the recorded ones, which leave the map; the
// driver ignores the miss values of names never mapped.
template <typename Names, typename Call, typename Args, typename Entry>
EActionResult GlDeleteNames(Call&, const Args& args, Entry del)
{
    if (!del)
        return kActionReturnFalse;
    const TRecordedNames<Names::Name::kKind> recorded = args.names();
    if (recorded.empty())
        return kActionContinue;
    std::vector<u32>& live = GlLiveNames();
    live.resize(recorded.size());
    for (u32 i = 0; i < recorded.size(); ++i) {
        live[i] = Names::Get(recorded[i]);
        Names::Remove(recorded[i]);
    }
    del(static_cast<i32>(live.size()), live.data());
    return kActionContinue;
}
