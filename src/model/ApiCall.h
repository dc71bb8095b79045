#pragma once

#include "core/DulmString.h"
#include "core/Types.h"
#include "model/NamedTypes.h"

class CTrace;
class CCallInfo;

// Root of every recorded call. A per-API base sets the API kind and reads the
// recorded error; a leaf (one per API function and record layout) reads its
// values from the trace stream and shows them to a field visitor in a fixed
// order, which the players rely on. Calls are held and deleted as CApiCall*.
class CApiCall
{
public:
    explicit CApiCall(CTrace& trace);
    virtual ~CApiCall();
    CApiCall(const CApiCall&) = delete;
    CApiCall& operator=(const CApiCall&) = delete;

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
    TGLError* m_glError;
    CTrace* m_trace;    // the stream context the call was read from; not owned

protected:
    // The value to show for a parameter recorded in two forms: the data-carrying one
    // when the trace was recorded with client data, else the bare pointer.
    SApiTypeBase* RecordedForm(SApiTypeBase& dataForm, SApiTypeBase& pointerForm) const;

private:
    // Held in place rather than on the heap: every call has one.
    TGLError m_glErrorValue;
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
