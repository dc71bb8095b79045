/*
 * Reads EGL descriptors from a trace and turns attribute lists into text. A list is a flat run of
 * name and value pairs closed by a lone terminator, so the loops step by two and stop when no full
 * pair is left, which skips the terminator. Both list printers format through FormatEglAttribPair,
 * while Assign builds the same layout from a native list.
 */
#include "model/EglDescriptors.h"

#include "core/Trace.h"
#include "model/ValueFormat.h"

namespace {

const i32 kEglSurfaceType = 0x3033;
const i32 kEglRenderableType = 0x3040;

// Widens through i64, so -1 becomes 0xFFFFFFFFFFFFFFFF rather than 0x00000000FFFFFFFF.
u64 SignExtend(i32 v)
{
    return static_cast<u64>(static_cast<i64>(v));
}

} // namespace

CDulmString FormatEglAttribPair(i32 attribute, i32 value)
{
    // EGL defines the values of these two attributes as bit masks, so each has its own format
    // kind; other values are formatted as enums.
    int kind = kFormatEglEnum;
    if (attribute == kEglSurfaceType)
        kind = kFormatEglSurfaceType;
    else if (attribute == kEglRenderableType)
        kind = kFormatEglRenderableType;
    CDulmString text = FormatValue(kFormatEglEnum, SignExtend(attribute));
    text += " : ";
    text += FormatValue(kind, SignExtend(value));
    return text;
}

void SEglAttribList::Print(CDulmString& out, CDulmString* raw)
{
    if (m_pointer.GetValue() == 0) {
        out = "NULL";
        if (raw)
            m_pointer.Print(*raw, nullptr);
        return;
    }
    const u32 count = ItemCount();
    out = "{ ";
    for (u32 i = 0; i + 1 < count; i += 2) {
        CDulmString pair = FormatEglAttribPair(m_items[i].GetValue(), m_items[i + 1].GetValue());
        // Keeps the short form narrow: with 30 characters in place and a pair of 15, the joined 45
        // are cut to 37 plus the dots, and the closing brace brings the text to 42.
        if (out.length() + pair.length() > 40) {
            CDulmString joined = out + pair;
            out = joined.left(37);
            out += "...";
            break;
        }
        out += pair;
        // A separator needs another full pair behind it. With five items, two pairs and the
        // terminator, it follows the pair at 0 but not the one at 2.
        if (i + 3 < count)
            out += ", ";
    }
    out += " }";
    if (!raw)
        return;
    CDulmString all("{ ");
    // One pair with its terminator already makes three items, so only a list without pairs stays
    // on one line.
    if (count > 2)
        all += "\n";
    for (u32 i = 0; i + 1 < count; i += 2) {
        all += FormatEglAttribPair(m_items[i].GetValue(), m_items[i + 1].GetValue());
        if (i + 3 < count)
            all += ",\n";
    }
    if (count > 2)
        all += "\n";
    all += " }";
    *raw = all;
}

void SEglAttribList::Print(CDulmString& out)
{
    const u32 count = ItemCount();
    CDulmString all;
    for (u32 i = 0; i + 1 < count; i += 2) {
        all += FormatEglAttribPair(m_items[i].GetValue(), m_items[i + 1].GetValue());
        all += "\n";
    }
    out = all;
}

void SEglAttribList::Assign(const i32* attrib_list)
{
    // The old native copy goes too: GetData must describe the new items.
    Reset();
    m_count = 0;
    if (!attrib_list)
        return;
    u32 n = 0;
    // Only name positions are tested, so a value equal to kNone does not end the list. Two pairs
    // stop at n = 4 and give five items, terminator included; the caller's list must have one.
    while (attrib_list[n] != kNone)
        n += 2;
    m_count = n + 1;
    m_items = NewCallArray<TintType<1>>(m_count);
    for (u32 i = 0; i < m_count; ++i)
        m_items[i] = TintType<1>(attrib_list[i]);
}

// The first match wins. Without a match *value is left untouched, so a default set by the caller
// survives.
void SEglAttribList::FindValue(i32 attribute, i32* value) const
{
    const u32 count = ItemCount();
    for (u32 i = 0; i + 1 < count; i += 2) {
        if (m_items[i].GetValue() == attribute) {
            *value = m_items[i + 1].GetValue();
            return;
        }
    }
}

void SEglSurfaceDesc::Print(CDulmString& out, CDulmString* raw)
{
    out.clear();
    if (raw)
        raw->clear();
}

void SEglSurfaceShortDesc::Print(CDulmString& out, CDulmString* raw)
{
    out.clear();
    if (raw)
        raw->clear();
}

void SEglDisplayDesc::Print(CDulmString& out, CDulmString* raw)
{
    out.clear();
    if (raw)
        raw->clear();
}

CTrace& operator>>(CTrace& trace, SEglAttribList& value)
{
    // The cast selects the base array's reader; without it this operator would call itself
    // endlessly.
    return trace >> static_cast<SArrayPtr<TintType<1>, 1, 1>&>(value);
}

CTrace& operator>>(CTrace& trace, SEglNativeWindowDesc& value)
{
    IOManager& io = *trace.GetIO();
    trace >> value.m_window;
    // Fixed 4-byte fields, whatever the type-size table says.
    value.m_width = ReadSized<i32>(io, 4, 1);
    value.m_height = ReadSized<i32>(io, 4, 1);
    return trace;
}

CTrace& operator>>(CTrace& trace, SEglNativeWindowDesc6& value)
{
    IOManager& io = *trace.GetIO();
    trace >> value.m_window;
    for (u32& word : value.m_words)
        word = ReadSized<u32>(io, 4, 1);
    return trace;
}

CTrace& operator>>(CTrace& trace, SEglNativePixmapDesc& value)
{
    trace >> value.m_pixmap;
    trace >> value.m_name;
    return trace;
}

// Consumes no bytes, so the stream stays where the next field begins.
CTrace& operator>>(CTrace& trace, SEglSurfaceDesc&)
{
    return trace;
}

CTrace& operator>>(CTrace& trace, SEglSurfaceShortDesc&)
{
    return trace;
}

CTrace& operator>>(CTrace& trace, SEglDisplayDesc&)
{
    return trace;
}
