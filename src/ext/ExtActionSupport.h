#pragma once
// What the extension actions share: the recorded arguments by position and
// the entry points of the API a call was recorded on.

#include "ext/ExtActions.h"
#include "gl/Es1Host.h"
#include "gl/Es2Host.h"
#include "gl/ExtHostEntries.h"
#include "model/CallArgs.h"

// The recorded arguments of one extension call (model/CallArgs.h).
class CExtArgs : public CCallArgs
{
public:
    explicit CExtArgs(const SExtCallContext& call) : CCallArgs(call.fields, call.info) {}
};

// One entry point as the actions see it: a view of a host-table slot, so that
// what the extension loader writes there later is what is called. Tests and
// calls like the slot itself; an entry the API has no slot for stays null.
template <typename Fn>
class TExtEntry
{
public:
    TExtEntry() : m_slot(&s_none) {}
    void Bind(Fn& slot) { m_slot = &slot; }
    operator Fn() const { return *m_slot; }

private:
    Fn* m_slot;
    static inline Fn s_none = nullptr;
};

// The entry points of one API: every extension slot of either host table, and
// the core functions the actions use besides (only the ES2 ones serve the
// multisample limit, whose calls exist on ES2 alone).
struct SExtEntries
{
#define GX_EXT_ENTRY_MEMBER(id, name, type) TExtEntry<type> name;
    GX_EXT_HOST_ENTRIES(GX_EXT_ENTRY_MEMBER)
#undef GX_EXT_ENTRY_MEMBER
    TExtEntry<PFNGLGETERRORPROC> glGetError;
    TExtEntry<PFNGLGETINTEGERVPROC> glGetIntegerv;
    TExtEntry<PFNGLGETBUFFERPARAMETERIVPROC> glGetBufferParameteriv;
};

// The entry points of a recorded API: the ES1 or ES2 host table's (built on
// first use), or none at all for any other API.
const SExtEntries& ExtEntriesOf(u32 api);

// Reads the host error of the API (glGetError of ES1 or ES2, eglGetError
// otherwise) into the playback's last-error word; true when it is no error.
bool CheckExtError(CPlayerEngine* playback, u32 api);

// A query that is not replayed: no driver call, the error check decides.
EExtActionResult ExtGetter(SExtCallContext& call);
