// One record of every EGL call class, written with the test trace writer and read
// back through the factory: the right class, every byte of the record consumed,
// every member holding what was written, and the visit giving the fields in
// order under their names, in traces recorded with and without client data.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "egl/EglCallTable.inc"
#include "CallSamples.h"
#include "EglCallReading.h"
#include "egl/EglCalls.h"
#include "model/CallInfo.h"

namespace {

struct ItemDesc
{
    const char* field;
    const char* bareField;
    GxKind kind;
    GxKind elem;
    int index;
    int per;
    unsigned flags;
    std::function<SApiTypeBase*(CApiCall*)> member;
    std::function<SApiTypeBase*(CApiCall*)> twin;
    std::function<void(CApiCall*, const Sample&)> check;

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

struct CallDesc
{
    const char* className;
    u16 id;
    const char* name;
    u32 lowest;
    u32 highest;
    bool handVisit;
    std::function<bool(CApiCall*)> isClass;
    std::vector<ItemDesc> items;
};

std::vector<CallDesc> AllCalls()
{
    std::vector<CallDesc> calls;
#define GX_CALL(Cls, id, name, category, lo, hi, handVisit)                                     \
    calls.push_back({#Cls, id, name, lo, hi, handVisit,                                        \
                     [](CApiCall* c) {                                                         \
                         Cls* leaf = dynamic_cast<Cls*>(c);                                    \
                         return leaf && leaf->GetId() == id && std::string(leaf->GetCategory()) == category; \
                     },                                                                        \
                     {}});
#define GX_ITEM(Cls, mem, twinMem, field, bare, kind, elem, index, per, flags)                   \
    calls.back().items.push_back(                                                              \
        {field, bare, kind, elem, index, per, flags,                                           \
         [](CApiCall* c) -> SApiTypeBase* { return &static_cast<Cls*>(c)->mem; },              \
         [](CApiCall* c) -> SApiTypeBase* { return &static_cast<Cls*>(c)->twinMem; },          \
         [](CApiCall* c, const Sample& s) {                                                    \
             if constexpr (kind != GxKind::Opaque)                                             \
                 CheckMember(static_cast<Cls*>(c)->mem, s);                                    \
         }});
#define GX_END(Cls)
#include "egl/EglCallTable.inc"
#undef GX_CALL
#undef GX_ITEM
#undef GX_END
    return calls;
}

// Item k of call c gets its own seed, so a value read into the wrong member shows.
Sample SampleOf(size_t call, size_t item, const std::vector<i8>& sizes)
{
    return Sample(static_cast<u32>((call + 1) * 100 + item), &sizes);
}

i32 ErrorOf(size_t call) { return 0x3000 + static_cast<i32>(call); }

PayloadBuilder Record(const CallDesc& d, size_t c, bool recorded, const std::vector<i8>& sizes)
{
    PayloadBuilder p(sizes);
    p.I32(1, ErrorOf(c));
    for (size_t k = 0; k < d.items.size(); ++k) {
        const ItemDesc& it = d.items[k];
        const Sample s = SampleOf(c, k, sizes);
        if (it.Has(GX_UNREAD) || (it.Has(GX_READIFRECORDED) && !recorded))
            continue;
        if (it.Has(GX_TWIN) && !recorded)
            p.Pointer(s.Pointer());
        else
            Encode(p, it.kind, it.elem, it.index, it.per, s);
    }
    return p;
}

void CheckMembers(const CallDesc& d, size_t c, CApiCall* call, bool recorded, const std::vector<i8>& sizes)
{
    EXPECT_EQ(1, call->m_apiKind);
    EXPECT_EQ(0u, call->m_glError->GetValue());
    EXPECT_EQ(ErrorOf(c), static_cast<CEglCall*>(call)->m_eglError.GetValue());
    EXPECT_STREQ(d.name, call->GetName());
    for (size_t k = 0; k < d.items.size(); ++k) {
        const ItemDesc& it = d.items[k];
        SCOPED_TRACE(std::string("item ") + std::to_string(k) + " \"" + it.field + "\"");
        const Sample s = SampleOf(c, k, sizes);
        const bool read = !it.Has(GX_UNREAD) && (recorded || !it.Has(GX_READIFRECORDED));
        if (it.Has(GX_TWIN) && !recorded) {
            it.check(call, s.Default());
            EXPECT_EQ(s.Pointer(), static_cast<TPointer*>(it.twin(call))->GetValue());
        } else {
            it.check(call, read ? s : s.Default());
        }
    }
}

void CheckVisit(const CallDesc& d, CApiCall* call, bool recorded, bool withData)
{
    SCOPED_TRACE(withData ? "visited with data" : "visited without data");
    CGenCallInfo info;
    call->Visit(&info, withData);
    EXPECT_STREQ(d.name, info.GetCallName());
    EXPECT_STREQ("EGL", info.GetApiName());
    EXPECT_EQ(&static_cast<CEglCall*>(call)->m_eglError, info.GetError());

    SApiTypeBase* ret = nullptr;
    std::vector<const char*> names;
    std::vector<SApiTypeBase*> values;
    u32 params = 0;
    for (const ItemDesc& it : d.items) {
        if (it.Has(GX_HIDDEN) || (it.Has(GX_WITHDATA) && !withData) || (it.Has(GX_RECORDED) && !recorded))
            continue;
        const bool bare = it.Has(GX_TWIN) && !recorded;
        if (it.Has(GX_RETURN)) {
            ret = it.member(call);
            continue;
        }
        names.push_back(bare ? it.bareField : it.field);
        values.push_back(bare ? it.twin(call) : it.member(call));
        if (!it.Has(GX_ISDATA))
            ++params;
    }
    EXPECT_EQ(ret, info.GetReturn());
    EXPECT_EQ(params, info.GetParamCount());
    if (values.empty()) {
        EXPECT_EQ(nullptr, info.GetFields());
        return;
    }
    ASSERT_NE(nullptr, info.GetFields());
    ASSERT_EQ(values.size(), info.GetFields()->size());
    ASSERT_EQ(names.size(), info.GetFieldNames().size());
    for (size_t k = 0; k < values.size(); ++k) {
        EXPECT_STREQ(names[k], info.GetFieldNames()[k].c_str()) << "field " << k;
        EXPECT_EQ(values[k], (*info.GetFields())[k]) << "field " << k << " " << names[k];
    }
}

class EglCallRoundTrip : public ::testing::TestWithParam<bool>
{
};

TEST_P(EglCallRoundTrip, EveryClassReadsBackWhatWasWritten)
{
    const bool recorded = GetParam();
    const std::vector<CallDesc> calls = AllCalls();
    ASSERT_EQ(48u, calls.size());

    // One trace per layout version, holding a record of every class of that version.
    std::map<u32, std::vector<size_t>> byVersion;
    for (size_t c = 0; c < calls.size(); ++c)
        byVersion[calls[c].lowest].push_back(c);

    size_t seen = 0;
    for (const auto& group : byVersion) {
        TraceWriter w(group.first);
        w.Header().recordedWithData = recorded ? 1 : 0;
        w.Header().typeSizes = DefaultTypeSizes();
        const std::vector<i8> sizes = w.Header().EffectiveTypeSizes();
        for (size_t c : group.second)
            w.Call(calls[c].id, Record(calls[c], c, recorded, sizes));

        EglRecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        for (size_t n = 0; n < group.second.size(); ++n) {
            const size_t c = group.second[n];
            const CallDesc& d = calls[c];
            SCOPED_TRACE(std::string(d.className) + " in a version " + std::to_string(group.first) + " trace");
            std::unique_ptr<CApiCall> call = reader.Read(n);
            ASSERT_NE(nullptr, call);
            EXPECT_TRUE(d.isClass(call.get()));
            EXPECT_STREQ(d.name, GetEglCallName(d.id));
            EXPECT_EQ(0, reader.Unread());
            CheckMembers(d, c, call.get(), recorded, sizes);
            // A hand-written Visit has tests of its own.
            if (!d.handVisit) {
                CheckVisit(d, call.get(), recorded, false);
                CheckVisit(d, call.get(), recorded, true);
            }
            ++seen;
        }
    }
    EXPECT_EQ(calls.size(), seen);
}

// The 27 entries of an early type-size table cover every EGL value type but the
// image handles (entry 28).
TEST(EglCallSmallTypeTable, EveryClassButTheImageCallsReads)
{
    const std::vector<CallDesc> calls = AllCalls();
    const std::vector<i8> sizes = DefaultTypeSizes(7, 2);
    ASSERT_EQ(27u, sizes.size());
    for (size_t c = 0; c < calls.size(); ++c) {
        const CallDesc& d = calls[c];
        if (d.id == 1104 || d.id == 1105)
            continue;
        SCOPED_TRACE(d.className);
        TraceWriter w(d.lowest);
        w.Header().typeSizes = sizes;
        w.Call(d.id, Record(d, c, true, sizes));
        EglRecordReader reader(w);
        ASSERT_TRUE(reader.IsOpen());
        std::unique_ptr<CApiCall> call = reader.Read(0);
        ASSERT_NE(nullptr, call);
        EXPECT_TRUE(d.isClass(call.get()));
        EXPECT_EQ(0, reader.Unread());
    }
}

INSTANTIATE_TEST_SUITE_P(RecordedWithAndWithoutData, EglCallRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("WithData") : std::string("WithoutData");
                         });

} // namespace
