#pragma once
// Table-driven tests of a call family: the description of every class, taken
// from the generated <P>CallTable.inc, one record per class written from seeded
// samples, the checks of what the call read and of what its visit shows, and
// the round trip of every class through the family's factory.
//
//   std::vector<CallDesc> AllCalls()
//   {
//       std::vector<CallDesc> calls;
//   #define GX_DESCRIBED_TABLE "egl/EglCallTable.inc"
//   #include "support/DescribeCalls.inc"
//       return calls;
//   }

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ApiCall.h"
#include "model/CallInfo.h"
#include "support/CallRecordReader.h"
#include "support/CallSamples.h"
#include "support/TraceWriter.h"

struct ItemDesc
{
    const char* field;
    const char* bareField;
    GxKind kind;
    GxKind elem;
    int index;
    int per;
    unsigned flags;
    // Plain function pointers: thousands of distinct lambdas per table make
    // std::function's per-type machinery the bulk of the compile.
    SApiTypeBase* (*member)(CApiCall*);
    SApiTypeBase* (*twin)(CApiCall*);
    void (*check)(CApiCall*, const Sample&);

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
    bool handRead;
    bool (*isClass)(CApiCall*);
    std::vector<ItemDesc> items;
    const char* category;
};

// The check of an opaque member is never instantiated.
template <GxKind Kind, typename Member>
void CheckItemMember(Member& member, const Sample& s)
{
    if constexpr (Kind != GxKind::Opaque)
        CheckMember(member, s);
    else
        (void)member, (void)s;
}

#define GX_DESCRIBE_CALL(calls, Cls, id, name, category, lo, hi, handVisit, handRead)               \
    calls.push_back({#Cls, id, name, lo, hi, handVisit, handRead,                                    \
                     [](CApiCall* c) {                                                               \
                         Cls* leaf = dynamic_cast<Cls*>(c);                                          \
                         return leaf && leaf->GetId() == id && std::string(leaf->GetCategory()) == category; \
                     },                                                                              \
                     {}, category});
#define GX_DESCRIBE_ITEM(calls, Cls, mem, twinMem, field, bare, kind, elem, index, per, flags)       \
    calls.back().items.push_back(                                                                    \
        {field, bare, kind, elem, index, per, flags,                                                 \
         [](CApiCall* c) -> SApiTypeBase* { return &static_cast<Cls*>(c)->mem; },                    \
         [](CApiCall* c) -> SApiTypeBase* { return &static_cast<Cls*>(c)->twinMem; },                \
         [](CApiCall* c, const Sample& s) { CheckItemMember<kind>(static_cast<Cls*>(c)->mem, s); }});

// What differs between families: the common head of their records, their
// factory and their call-name list.
struct CallFamily
{
    const char* apiName;                                  // what the visit's SetApiName gets
    void (*writeHead)(PayloadBuilder& p, u32 error);      // the recorded error, first in the payload
    void (*checkHead)(CApiCall* call, u32 error);         // API kind and the error as read
    SApiTypeBase* (*errorObject)(CApiCall* call);         // what the visit's SetError gets
    CallRecordReader::Factory factory;                    // <P>CallFactory.h's Create<P>Call
    const char* (*callName)(u32 id);                      // <P>CallNames.h's Get<P>CallName
};

// The head of the families whose records begin with the recorded GL error (a
// GLenum): ES1, ES2 and ES3, told apart by their API kind.
inline void WriteGlErrorHead(PayloadBuilder& p, u32 error) { p.U32(kTypeGLenum, error); }

template <int ApiKind>
void CheckGlErrorHead(CApiCall* call, u32 error)
{
    EXPECT_EQ(ApiKind, call->m_apiKind);
    EXPECT_EQ(error, call->m_glError->GetValue());
}

inline SApiTypeBase* GlErrorOf(CApiCall* call) { return call->m_glError; }

// Item k of call c gets its own seed, so a value read into the wrong member shows.
inline Sample SampleOf(size_t call, size_t item, const std::vector<i8>& sizes)
{
    return Sample(static_cast<u32>((call + 1) * 100 + item), &sizes);
}

inline u32 ErrorOf(size_t call) { return 0x3000u + static_cast<u32>(call); }

inline PayloadBuilder Record(const CallFamily& f, const CallDesc& d, size_t c, bool recorded,
                             const std::vector<i8>& sizes)
{
    PayloadBuilder p(sizes);
    f.writeHead(p, ErrorOf(c));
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

inline void CheckMembers(const CallFamily& f, const CallDesc& d, size_t c, CApiCall* call, bool recorded,
                         const std::vector<i8>& sizes)
{
    f.checkHead(call, ErrorOf(c));
    EXPECT_STREQ(d.name, call->GetName());
    for (size_t k = 0; k < d.items.size(); ++k) {
        const ItemDesc& it = d.items[k];
        SCOPED_TRACE(std::string("item ") + std::to_string(k) + " \"" + it.field + "\"");
        const Sample s = SampleOf(c, k, sizes);
        // What a hand-written reading puts into a member outside the record has tests of its own.
        if (it.Has(GX_UNREAD) && d.handRead)
            continue;
        const bool read = !it.Has(GX_UNREAD) && (recorded || !it.Has(GX_READIFRECORDED));
        if (it.Has(GX_TWIN) && !recorded) {
            it.check(call, s.Default());
            EXPECT_EQ(s.Pointer(), static_cast<TPointer*>(it.twin(call))->GetValue());
        } else {
            it.check(call, read ? s : s.Default());
        }
    }
}

inline void CheckVisit(const CallFamily& f, const CallDesc& d, CApiCall* call, bool recorded, bool withData)
{
    SCOPED_TRACE(withData ? "visited with data" : "visited without data");
    CGenCallInfo info;
    call->Visit(&info, withData);
    EXPECT_STREQ(d.name, info.GetCallName());
    EXPECT_STREQ(f.apiName, info.GetApiName());
    EXPECT_EQ(f.errorObject(call), info.GetError());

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

// The classes of a table by the lowest version they are read in (indices into
// the table): one group per layout version.
inline std::map<u32, std::vector<size_t>> CallsByVersion(const std::vector<CallDesc>& calls)
{
    std::map<u32, std::vector<size_t>> byVersion;
    for (size_t c = 0; c < calls.size(); ++c)
        byVersion[calls[c].lowest].push_back(c);
    return byVersion;
}

// One trace of this version holding a record of each class of the group, read
// back through the family's factory: the right class, the name the name list
// gives its ID, every byte of the record consumed, every member holding what
// was written, and the visit with and without data. Adds the calls checked to
// `seen`.
inline void CheckRoundTrip(const CallFamily& f, const std::vector<CallDesc>& calls, u32 version,
                           const std::vector<size_t>& group, bool recorded, size_t& seen)
{
    TraceWriter w(version);
    w.Header().recordedWithData = recorded ? 1 : 0;
    w.Header().typeSizes = DefaultTypeSizes();
    const std::vector<i8> sizes = w.Header().EffectiveTypeSizes();
    for (size_t c : group)
        w.Call(calls[c].id, Record(f, calls[c], c, recorded, sizes));

    CallRecordReader reader(w, f.factory);
    ASSERT_TRUE(reader.IsOpen());
    for (size_t n = 0; n < group.size(); ++n) {
        const size_t c = group[n];
        const CallDesc& d = calls[c];
        SCOPED_TRACE(std::string(d.className) + " in a version " + std::to_string(version) + " trace");
        std::unique_ptr<CApiCall> call = reader.Read(n);
        ASSERT_NE(nullptr, call);
        EXPECT_TRUE(d.isClass(call.get()));
        EXPECT_STREQ(d.name, f.callName(d.id));
        EXPECT_EQ(0, reader.Unread());
        CheckMembers(f, d, c, call.get(), recorded, sizes);
        // A hand-written Visit has tests of its own.
        if (!d.handVisit) {
            CheckVisit(f, d, call.get(), recorded, false);
            CheckVisit(f, d, call.get(), recorded, true);
        }
        ++seen;
    }
}

// Every class of the table, in one trace per layout version.
inline void CheckEveryRoundTrip(const CallFamily& f, const std::vector<CallDesc>& calls, bool recorded)
{
    size_t seen = 0;
    for (const auto& group : CallsByVersion(calls))
        CheckRoundTrip(f, calls, group.first, group.second, recorded, seen);
    EXPECT_EQ(calls.size(), seen);
}

// One record of every class that reads in this version, in one trace with this
// type-size table, each read back as its class with every byte consumed.
// Returns how many classes were written.
inline size_t CheckEveryClassReadsAt(const CallFamily& f, const std::vector<CallDesc>& calls, u32 version,
                                     const std::vector<i8>& sizes)
{
    TraceWriter w(version);
    w.Header().typeSizes = sizes;
    std::vector<size_t> written;
    for (size_t c = 0; c < calls.size(); ++c) {
        if (calls[c].lowest <= version && version <= calls[c].highest) {
            w.Call(calls[c].id, Record(f, calls[c], c, true, sizes));
            written.push_back(c);
        }
    }
    CallRecordReader reader(w, f.factory);
    EXPECT_TRUE(reader.IsOpen());
    for (size_t n = 0; n < written.size() && reader.IsOpen(); ++n) {
        const CallDesc& d = calls[written[n]];
        SCOPED_TRACE(d.className);
        std::unique_ptr<CApiCall> call = reader.Read(n);
        EXPECT_NE(nullptr, call);
        EXPECT_TRUE(call && d.isClass(call.get()));
        EXPECT_EQ(0, reader.Unread());
    }
    return written.size();
}
