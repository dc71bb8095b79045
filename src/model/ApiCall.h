#pragma once

#include "core/DulmString.h"
#include "core/Types.h"
#include "model/CallArena.h"
#include "model/NamedTypes.h"

class CTrace;
class CCallInfo;

// What a call keeps of the stream context it was read from: the header's
// client-data flag, the one thing the calls ask of it after reading (every
// call of a trace has the same, so a pointer per call is not kept). Read as
// m_trace->IsRecordedWithData(), as from the context.
class SCallStream
{
public:
    explicit SCallStream(u8 recordedWithData) : m_recordedWithData(recordedWithData) {}
    u8 IsRecordedWithData() const { return m_recordedWithData; }
    const SCallStream* operator->() const { return this; }
    // Like the pointer it stands for, never null.
    explicit operator bool() const { return true; }

private:
    u8 m_recordedWithData;
};

// The recorded GL error, held in the call and used like a pointer to it
// (*m_glError, m_glError->GetValue(), a TGLError* or SApiTypeBase* argument).
class SGlErrorField : public TGLError
{
public:
    TGLError& operator*() { return *this; }
    const TGLError& operator*() const { return *this; }
    TGLError* operator->() { return this; }
    const TGLError* operator->() const { return this; }
    operator TGLError*() { return this; }
    operator const TGLError*() const { return this; }
};

// Root of every recorded call. A per-API base sets the API kind and reads the
// recorded error; a leaf (one per API function and record layout) reads its
// values from the trace stream and shows them to a field visitor in a fixed
// order, which the players rely on. Calls are held and deleted as CApiCall*.
class CApiCall
{
public:
    explicit CApiCall(CTrace& trace);
    // Inline: a call built again for every call played is deleted as often.
    virtual ~CApiCall() = default;
    CApiCall(const CApiCall&) = delete;
    CApiCall& operator=(const CApiCall&) = delete;
    GX_CALL_ARENA_OPERATORS

    // Hands the call to the visitor; the per-API bases add the API name and the
    // recorded error, the leaves their return value and fields.
    virtual void Visit(CCallInfo* info, bool withData);
    // An empty hook kept with the interface; nothing calls it.
    virtual void Notify(void* unused);
    // Throws the text "NO IMPLEMENTED"; nothing calls it.
    virtual void Execute();
    virtual CDulmString GetNameString() const;
    // The API function name, e.g. "eglChooseConfig".
    virtual const char* GetName() const = 0;

    u16 m_id;           // call ID, stored by the reader after construction
    u8 m_apiKind;       // 1 EGL, 2 ES1, 3 extension on ES1, 4 ES2/ES3, 5 extension on ES2 (0xFF: CUnbuiltCall)
    u8 m_marked;        // named by the trace's render-state data
    // The recorded GL error (ES1, ES2, ES3; 0 for EGL and extension calls, which keep
    // theirs in a member of their own). The trace model tracks only calls where it is 0.
    SGlErrorField m_glError;
    SCallStream m_trace;  // of the stream context the call was read from

protected:
    // The value to show for a parameter recorded in two forms: the data-carrying one
    // when the trace was recorded with client data, else the bare pointer.
    SApiTypeBase* RecordedForm(SApiTypeBase& dataForm, SApiTypeBase& pointerForm) const;
};

// Identity of a leaf call class: its function name, call ID and group label.
#define GX_CALL_IDENTITY(nameText, idValue, categoryText)           \
    const char* GetName() const override { return nameText; }      \
    unsigned GetId() const { return idValue; }                      \
    const char* GetCategory() const { return categoryText; }

// An abstract event with no data; nothing derives from it.
class CBasicEvent
{
public:
    virtual ~CBasicEvent() = default;
    virtual void Fire() = 0;
};
