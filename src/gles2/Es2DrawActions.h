#pragma once

#include <vector>

#include <GLES2/gl2.h>

#include "core/Types.h"
#include "gles2/Es2Actions.h"
#include "model/CallArena.h"

class CPlayerEngine;
class SDataPtr;

// The two draws: client-side vertex data re-specified from the recorded blocks,
// viewport rescaled to the live surface. A client-side attribute the record has
// no block for is disabled for the draw. A draw with a block that does not
// hold what it reads of its attribute (or whose reach is not known: indices in
// an element-array buffer the player did not fill) is not handed to the
// driver: it prints the draw's "No enought Data" message and fails.
// (Their actions are declared with the other generated ones, gles2/Es2PlayActions.h.)

// The ES2/ES3 viewport rescale, run first by every client-array draw of both
// players: consumes CEs2ObjectMaps::ViewportChanged.
void RescaleEs2Viewport(CPlayerEngine* playback);

// The viewport an ES2/ES3 glViewport (or the restore of a viewport) sets, as
// recorded, noted just before it goes to the driver: the rescale then scales
// exactly these values. Without it the rescale takes the live viewport as the
// recorded one unless it is the rescale's own last result.
void NoteEs2Viewport(i32 x, i32 y, i32 width, i32 height);

// Whether count indices of the type from offset lie inside the live
// element-array buffer's store (its size as the player made it, else the
// driver's); false after a message naming the call.
bool Es2ElementIndicesHold(SEs2Host* host, GLuint buffer, u32 offset, u32 type, i32 count, const char* callName);

// The vertices a draw reads from each client-side attribute: 0 to vertices - 1.
// From indices in an element-array buffer it is worked out on first need, from
// what the player stored into that buffer, so that only a draw beside
// client-side attributes reads its indices.
class CEs2VertexRange
{
public:
    explicit CEs2VertexRange(u64 vertices) : m_vertices(vertices), m_state(kKnown) {}
    CEs2VertexRange(SEs2Host* host, GLuint buffer, u64 offset, u32 type, u32 count)
        : m_vertices(0), m_state(kFromBuffer), m_host(host), m_buffer(buffer), m_offset(offset), m_type(type),
          m_count(count)
    {
    }

    // False when the draw's reach cannot be known.
    bool Get(u64& vertices);

private:
    enum EState
    {
        kKnown,
        kUnknown,
        kFromBuffer,
    };
    u64 m_vertices;
    EState m_state;
    SEs2Host* m_host = nullptr;
    GLuint m_buffer = 0;
    u64 m_offset = 0;
    u32 m_type = 0;
    u32 m_count = 0;
};

typedef void(GL_APIENTRYP PFNES2VERTEXATTRIBIPOINTERPROC)(GLuint index, GLint size, GLenum type, GLsizei stride,
                                                           const void* pointer);

// How a draw re-specifies its client-side attributes: with iPointer, the
// integer ones (glVertexAttribIPointer) get it back; with copyBlocks, the
// attributes point at copies the player keeps, not at the call's blocks (a
// call that is freed after it played).
struct SEs2ClientWalk
{
    PFNES2VERTEXATTRIBIPOINTERPROC iPointer = nullptr;
    bool copyBlocks = false;
};

// The client-array walk for draws whose blocks name no attribute: block k goes
// to the k-th client-side attribute in ascending order; one without a block
// is disabled until Es2EnableDisabled (it still points at a recorded address).
// The array buffer is unbound meanwhile. False, after the message and with
// nothing disabled, when a block does not hold what the draw reads.
// `pointed`: the attributes given a block.
bool Es2PointClientBlocks(SEs2Host* host, const CallVector<SDataPtr*>& blocks, CEs2VertexRange& range,
                          const char* message, const SEs2ClientWalk& walk, u32& pointed);
// After the draw: the attributes the walk kept from it are enabled again.
void Es2EnableDisabled(SEs2Host* host);
// Whether the host has what the walk calls.
bool Es2HasClientWalkEntryPoints(const SEs2Host* host);
