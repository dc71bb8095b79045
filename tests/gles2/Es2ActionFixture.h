#pragma once
// ES2 calls played in process on the recording fake driver: records written
// by the test writer, read through the factory and played through PlayCall
// as the frame loop plays them, with the EGL display taken as initialised.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Es2CallReading.h"
#include "Es2TestDriver.h"
#include "Es2TraceCalls.h"
#include "core/Playback.h"
#include "core/TraceModel.h"
#include "gl/Es2ObjectMaps.h"

class Es2ActionFixture : public testing::Test
{
protected:
    Es2ActionFixture() : m_calls(m_writer) {}

    void SetUp() override
    {
        UseFakeHostLibraries();
        CEs2ObjectMaps::Reset();
        m_engine.m_eglMaps.SetEglInitialised(true);
        m_engine.m_defaultFramebufferKnown = 1;
    }
    void TearDown() override
    {
        m_engine.m_eglMaps.SetEglInitialised(false);
        CEs2ObjectMaps::Reset();
    }

    // Plays the calls written since the last Play, with what they printed;
    // the results of each call are appended to m_results.
    std::string Play(bool checkErrors = true)
    {
        CallRecordReader reader(m_writer, m_factory);
        EXPECT_TRUE(reader.IsOpen());
        testing::internal::CaptureStdout();
        for (; m_next < m_calls.Count(); ++m_next) {
            std::unique_ptr<CApiCall> call = reader.Read(m_next);
            if (!call) {
                ADD_FAILURE() << "record " << m_next << " builds no call";
                m_results.push_back(false);
                continue;
            }
            call->m_marked = m_marked;
            CCallRecord record(call.release());
            m_results.push_back(PlayCall(&m_engine, &record, checkErrors));
        }
        return testing::internal::GetCapturedStdout();
    }
    bool LastResult() const { return !m_results.empty() && m_results.back(); }

    TraceWriter m_writer;
    es2trace::Es2Calls m_calls;
    CPlayback m_engine;
    std::vector<bool> m_results;
    size_t m_next = 0;
    u8 m_marked = 0;
    // Builds the calls Play plays (fixtures of other families set another).
    CallRecordReader::Factory m_factory = CreateEs2Call;
};

