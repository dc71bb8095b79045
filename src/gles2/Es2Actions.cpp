#include "gles2/Es2Actions.h"

#include "gles2/Es2DrawActions.h"

namespace {

const u16 kFirstId = 2001;
const u16 kLastId = 2142;

// Indexed by call ID - 2001; an ID without an action holds null.
struct SEs2ActionTable
{
    Es2Action actions[kLastId - kFirstId + 1];

    SEs2ActionTable() : actions()
    {
        Set(2041, PlayEs2DrawArrays);
        Set(2042, PlayEs2DrawElements);
    }

    void Set(u16 id, Es2Action action) { actions[id - kFirstId] = action; }
};

}  // namespace

Es2Action FindEs2Action(u16 id)
{
    static const SEs2ActionTable table;
    const u32 index = static_cast<u32>(id) - kFirstId;
    return index <= static_cast<u32>(kLastId - kFirstId) ? table.actions[index] : nullptr;
}
