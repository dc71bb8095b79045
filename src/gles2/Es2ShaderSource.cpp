// glShaderSource: the joined source text that the player compiles and the
// shader record keeps, and the call's place among the loaded calls.

#include <algorithm>
#include <cstring>

#include "gles2/Es2Calls.h"

void CEs2_glShaderSource_v1::JoinSource(CTrace& trace)
{
    // While a call is built the counter holds the number of calls loaded before it.
    m_callIndex = trace.CurrentCallNumber();
    if (!trace.IsRecordedWithData())
        return;
    // "count" and the array's own item count should agree; the items bound it.
    const i32 count = m_count.GetValue();
    const u32 n = !m_string.m_items || count <= 0 ? 0u : std::min(static_cast<u32>(count), m_string.m_count);
    // Each text up to its first NUL; an item without text adds nothing. The
    // text is measured first so it is made in one piece.
    u64 length = 0;
    for (u32 i = 0; i < n; ++i)
        if (const char* text = m_string.m_items[i].GetData())
            length += strlen(text);
    // Every item fits in the record, so their sum fits in a 32-bit size.
    char* joined = m_source.NewText(static_cast<u32>(length));
    for (u32 i = 0; i < n; ++i) {
        if (const char* text = m_string.m_items[i].GetData()) {
            const size_t part = strlen(text);
            memcpy(joined, text, part);
            joined += part;
        }
    }
}
