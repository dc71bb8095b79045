#pragma once
// ES3 calls (and the ES2 calls that set up their objects) played in process
// on the recording fake driver, as Es2ActionFixture plays ES2 calls.
#include "gl/Es3Host.h"
#include "gles2/Es2ActionFixture.h"
#include "gles3/Es3CallFactory.h"

inline CApiCall* CreateEs2OrEs3Call(CTrace& trace, u16 id)
{
    return id >= 5001 ? CreateEs3Call(trace, id) : CreateEs2Call(trace, id);
}

class Es3ActionFixture : public Es2ActionFixture
{
protected:
    Es3ActionFixture() { m_factory = CreateEs2OrEs3Call; }

    void SetUp() override
    {
        Es2ActionFixture::SetUp();
        testing::internal::CaptureStdout();
        GetEs3Host();
        testing::internal::GetCapturedStdout();
    }
};
