// glShaderSource: the joined source text that the player compiles and the
// shader record keeps, and the call's place among the loaded calls.

#include <algorithm>
#include <string>

#include "gles2/Es2Calls.h"

void CEs2_glShaderSource_v1::JoinSource(CTrace& trace)
{
    // While a call is built the counter holds the number of calls loaded before it.
    m_callIndex = trace.CurrentCallNumber();
    if (!trace.IsRecordedWithData())
        return;
    std::string joined;
    if (m_string.m_items) {
        // "count" and the array's own item count should agree; the items bound it.
        const i32 count = m_count.GetValue();
        const u32 n = count <= 0 ? 0u : std::min(static_cast<u32>(count), m_string.m_count);
        for (u32 i = 0; i < n; ++i) {
            // Each text up to its first NUL; an item without text adds nothing.
            if (const char* text = m_string.m_items[i].GetData())
                joined += text;
        }
    }
    m_source.SetText(joined.data(), static_cast<u32>(joined.size()));
}
