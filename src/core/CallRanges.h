#pragma once
// The call-ID ranges of every family, by what they decide. The reader's and the
// players' ranges differ on purpose: a family may read more records than its
// player knows, and the name lists start one below the first call.

#include "core/Types.h"

struct SCallIdRange
{
    u16 first;
    u16 last;

    constexpr bool Holds(u32 id) const { return id >= first && id <= last; }
    constexpr u32 Count() const { return static_cast<u32>(last) - first + 1; }
};

namespace GxCallIds {

// The records the trace reader hands to each family's factory.
constexpr SCallIdRange kEglRead{1001, 1200};
constexpr SCallIdRange kEs1Read{3001, 3145};
constexpr SCallIdRange kEs2Read{2001, 2142};
constexpr SCallIdRange kEs3Read{5001, 5246};
constexpr SCallIdRange kExtRead{4001, 4239};

// The calls PlayCall sends to each player.
constexpr SCallIdRange kEglPlayed{1001, 1034};
constexpr SCallIdRange kEs1Played{3001, 3145};
constexpr SCallIdRange kEs2Played{2001, 2142};
constexpr SCallIdRange kEs3Played{5001, 5246};
constexpr SCallIdRange kExtPlayed{4001, 4090};

// The IDs each family's call-name list answers for.
constexpr SCallIdRange kEglNamed{1000, 1034};
constexpr SCallIdRange kEglExtNamed{1100, 1110};
constexpr SCallIdRange kEs1Named{3000, 3145};
constexpr SCallIdRange kEs2Named{2000, 2142};
constexpr SCallIdRange kEs3Named{5000, 5246};
constexpr SCallIdRange kExtNamed{4000, 4239};

// ES2 and ES3 calls share API kind 4: the ID tells which base a call has.
constexpr SCallIdRange kEs2Classes = kEs2Read;
constexpr SCallIdRange kEs3Classes = kEs3Read;

}  // namespace GxCallIds
