#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/IOManager.h"
#include "core/MemoryManager.h"
#include "core/Trace.h"
#include "model/ApiCall.h"
#include "model/CallInfo.h"
#include "support/Process.h"
#include "support/TraceWriter.h"

// Reads the records of a written trace one by one through a call factory: the
// stream is put at each record's payload, as the trace reader does.
class CallRecordReader
{
public:
    typedef CApiCall* (*Factory)(CTrace& trace, u16 id);

    // The type-size table and the data flag come from the writer's header.
    CallRecordReader(const TraceWriter& writer, Factory factory)
        : m_writer(writer),
          m_factory(factory),
          m_sizes(writer.Header().EffectiveTypeSizes()),
          m_trace(&m_io, writer.Header().version, writer.Header().recordedWithData, m_sizes.data(),
                  static_cast<i8>(m_sizes.size()))
    {
        const std::string path = m_dir.Write("trace.gx", writer.Bytes());
        m_open = m_io.Open(CDulmString(path.c_str()), true);
    }
    ~CallRecordReader()
    {
        m_io.Close();
        MemoryManager::Instance().Close();
    }
    CallRecordReader(const CallRecordReader&) = delete;
    CallRecordReader& operator=(const CallRecordReader&) = delete;

    bool IsOpen() const { return m_open; }
    CTrace& Trace() { return m_trace; }

    // Builds the call of body record n (0-based). While it is built the trace's
    // call counter holds n, the number of calls before it when every record is
    // a call. The factory's exceptions pass.
    std::unique_ptr<CApiCall> Read(size_t n)
    {
        m_io.Seek(static_cast<u32>(m_writer.RecordOffset(n)), SEEK_SET);
        u32 length = ReadSized<u32>(m_io, 0, 1);
        u16 id = ReadU16(m_io, 0, 1);
        m_trace.SetBlockSize(length);
        m_trace.CurrentCallNumber() = static_cast<u32>(n);
        m_payloadEnd = m_io.Tell() + length;
        std::unique_ptr<CApiCall> call(m_factory(m_trace, id));
        if (call)
            call->m_id = id;
        return call;
    }

    // Bytes of the last record's payload that the call did not read (negative when
    // it read past the payload).
    long Unread() const { return static_cast<long>(m_payloadEnd) - static_cast<long>(m_io.Tell()); }

private:
    TempDir m_dir;
    const TraceWriter& m_writer;
    Factory m_factory;
    std::vector<i8> m_sizes;
    IOManager m_io;
    CTrace m_trace;
    bool m_open = false;
    u32 m_payloadEnd = 0;
};

// The one record of a version-14 trace with these type sizes, built through the
// factory into holder, every byte of its payload read: the call as Call (null
// when it is none).
template <typename Call>
const Call* ReadWholeRecord(CallRecordReader::Factory factory, const std::vector<i8>& sizes,
                            const std::vector<u8>& payload, u16 id, std::unique_ptr<CApiCall>& holder)
{
    TraceWriter w(14);
    w.Header().typeSizes = sizes;
    w.Call(id, payload);
    CallRecordReader reader(w, factory);
    EXPECT_TRUE(reader.IsOpen());
    holder = reader.Read(0);
    EXPECT_EQ(0, reader.Unread()) << id;
    return dynamic_cast<const Call*>(holder.get());
}

// The parts one after the other, as a record's payload.
inline std::vector<u8> Join(const std::vector<std::vector<u8>>& parts)
{
    std::vector<u8> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The newest trace version there can be: what the newest layouts serve.
const u32 kMaxVersion = 0xFFFFFFFFu;

// That nameOf gives each ID its name (null: none).
struct CallNameCase
{
    u32 id;
    const char* name;
};
inline void ExpectCallNames(const char* (*nameOf)(u32), std::initializer_list<CallNameCase> cases)
{
    for (const CallNameCase& c : cases) {
        if (c.name)
            EXPECT_STREQ(c.name, nameOf(c.id)) << c.id;
        else
            EXPECT_EQ(nullptr, nameOf(c.id)) << c.id;
    }
}

// What a call factory makes of single records of zeros: every pointer, count
// and length 0, so that a payload longer than any class of the family reads
// leaves no count beyond it.
class CallFactoryProbe
{
public:
    // The IDs first to last.
    static std::vector<u16> Ids(u16 first, u16 last)
    {
        std::vector<u16> ids;
        for (u32 id = first; id <= last; ++id)
            ids.push_back(static_cast<u16>(id));
        return ids;
    }

    CallFactoryProbe(CallRecordReader::Factory factory, size_t payloadSize)
        : m_factory(factory), m_payloadSize(payloadSize)
    {
    }

    // The call of one record of this ID in a trace of this version (null for no
    // call), and the bytes of the payload the factory did not read. The call
    // reads from its trace while it is visited: the reader stays with it.
    struct Built
    {
        std::unique_ptr<TraceWriter> writer;
        std::unique_ptr<CallRecordReader> reader;
        std::unique_ptr<CApiCall> call;
        long unread = 0;

        const std::type_info* Type() const { return call ? &typeid(*call) : nullptr; }
    };

    Built Build(u16 id, u32 version, bool recorded = true) const
    {
        Built built;
        built.writer.reset(new TraceWriter(version));
        built.writer->Header().typeSizes = DefaultTypeSizes();
        built.writer->Header().recordedWithData = recorded ? 1 : 0;
        built.writer->Call(id, std::vector<u8>(m_payloadSize, 0));
        built.reader.reset(new CallRecordReader(*built.writer, m_factory));
        EXPECT_TRUE(built.reader->IsOpen()) << "id " << id << " version " << version;
        if (!built.reader->IsOpen())
            return built;
        built.call = built.reader->Read(0);
        built.unread = built.reader->Unread();
        return built;
    }

    // The call of one record, visited into a fresh field list.
    struct Visited
    {
        Built record;
        CGenCallInfo info;

        CApiCall* Call() const { return record.call.get(); }
        size_t Count() const { return info.GetFields() ? info.GetFields()->size() : 0; }
        std::string Name(size_t k) const { return info.GetFieldNames()[k].c_str(); }
    };

    void Visit(Visited& v, u16 id, u32 version, bool recorded, bool withData) const
    {
        v.record = Build(id, version, recorded);
        ASSERT_NE(nullptr, v.Call()) << "id " << id << " version " << version;
        v.Call()->Visit(&v.info, withData);
    }

    // That a record of this ID and version builds a call of the expected class,
    // or, for none, builds nothing and reads nothing.
    void ExpectBuilds(u16 id, u32 version, const std::type_info* expected) const
    {
        const Built b = Build(id, version);
        const std::string where = "id " + std::to_string(id) + " version " + std::to_string(version);
        if (!expected) {
            EXPECT_EQ(nullptr, b.Type()) << where << " built " << (b.Type() ? b.Type()->name() : "");
            EXPECT_EQ(static_cast<long>(m_payloadSize), b.unread) << where << ": nothing may be read";
            return;
        }
        ASSERT_NE(nullptr, b.Type()) << where;
        EXPECT_TRUE(*b.Type() == *expected) << where << " built " << b.Type()->name();
    }

    // The class each record of an ID and version builds (null: none).
    struct Layout
    {
        u16 id;
        u32 version;
        const std::type_info* expected;
    };
    void ExpectBuilds(std::initializer_list<Layout> layouts) const
    {
        for (const Layout& l : layouts)
            ExpectBuilds(l.id, l.version, l.expected);
    }

    // That no record of these IDs builds in a trace of any of these versions.
    void ExpectNoneBuilt(const std::vector<u16>& ids, std::initializer_list<u32> versions) const
    {
        for (u16 id : ids) {
            for (u32 version : versions)
                ExpectBuilds(id, version, nullptr);
        }
    }

    // That each ID builds, in a trace of each version, a call of that ID (and
    // of this API kind, unless it is negative) named as nameOf names it;
    // more(id, built) checks what the family asks besides.
    template <typename More>
    void ExpectEveryIdNamed(const std::vector<u16>& ids, std::initializer_list<u32> versions, int apiKind,
                            const char* (*nameOf)(u32), More more) const
    {
        for (u32 version : versions) {
            for (u16 id : ids) {
                const Built b = Build(id, version);
                CApiCall* call = b.call.get();
                ASSERT_NE(nullptr, call) << id << " version " << version;
                EXPECT_EQ(id, call->m_id);
                if (apiKind >= 0) {
                    EXPECT_EQ(apiKind, call->m_apiKind) << id;
                }
                ASSERT_NE(nullptr, nameOf(id)) << id;
                EXPECT_STREQ(nameOf(id), call->GetName()) << id;
                more(id, b);
            }
        }
    }

    // A more() for ExpectEveryIdNamed: the draws among the IDs read client
    // blocks (here empty ones) while a block head fits, leaving fewer than
    // headBytes; every other call leaves some of the payload unread.
    static auto DrawsReadBlocks(std::vector<u16> draws, long headBytes)
    {
        return [draws, headBytes](u16 id, const Built& b) {
            if (std::find(draws.begin(), draws.end(), id) != draws.end()) {
                EXPECT_GE(b.unread, 0) << id;
                EXPECT_LT(b.unread, headBytes) << id;
            } else {
                EXPECT_GT(b.unread, 0) << id;
            }
        };
    }

    // What a record's visit shows: the field names in order, how many of them
    // count as parameters, whether there is a return value.
    struct Fields
    {
        std::vector<std::string> names;
        u32 params;
        bool hasReturn;
    };

    void ExpectFields(u16 id, u32 version, bool recorded, bool withData, const Fields& expected,
                      const char* apiName) const
    {
        const std::string where = "id " + std::to_string(id) + " version " + std::to_string(version) +
                                  (recorded ? " recorded" : " bare") + (withData ? " with data" : " without data");
        Visited v;
        Visit(v, id, version, recorded, withData);
        ASSERT_EQ(expected.names.size(), v.Count()) << where;
        for (size_t k = 0; k < expected.names.size(); ++k)
            EXPECT_EQ(expected.names[k], v.Name(k)) << where << " field " << k;
        EXPECT_EQ(expected.params, v.info.GetParamCount()) << where;
        EXPECT_EQ(expected.hasReturn, v.info.GetReturn() != nullptr) << where;
        EXPECT_STREQ(apiName, v.info.GetApiName()) << where;
    }

    // ExpectFields on records of one version: whether recorded with data,
    // whether visited with data, then what the visit shows.
    struct FieldCase
    {
        u16 id;
        bool recorded;
        bool withData;
        std::vector<std::string> names;
        u32 params;
        bool hasReturn;
    };
    void ExpectFields(u32 version, const char* apiName, const std::vector<FieldCase>& cases) const
    {
        for (const FieldCase& c : cases)
            ExpectFields(c.id, version, c.recorded, c.withData, {c.names, c.params, c.hasReturn}, apiName);
    }

private:
    CallRecordReader::Factory m_factory;
    size_t m_payloadSize;
};
