#pragma once

class CEs2AnalysisState;
class CEs2TexImageRecord;
struct CEs2VertexAttribRecord;
struct CEs2UniformRecord;
#include "core/Types.h"

// The ES3 steps of the ES2/ES3 context-state restore. Both do nothing unless
// `target` or `current` saw an ES3 call. `target` is the state to push,
// `current` the one applied last.

// Before the object steps: takes away what the previous frame left bound that
// would steer the uploads (the pixel-unpack buffer).
void PrepareEs3Restore(const CEs2AnalysisState& target, const CEs2AnalysisState& current);

// After the vertex arrays: the ES3 binding points and objects of `target`.
void RestoreEs3State(CEs2AnalysisState& target, CEs2AnalysisState& current);

// An immutable texture of `target` whose storage the live one lacks gets a
// new live texture with that storage; true when it did (its images must all
// be uploaded again). False for a texture without storage.
bool RestoreEs3Storage(const CEs2AnalysisState& target, const CEs2AnalysisState& current, u32 texture);

// An image of an immutable texture of `target`, given its pixels with
// glTexSubImage2D/3D on the bound live texture (none when it holds none);
// false for an image of a texture without storage.
bool UploadEs3StorageImage(const CEs2AnalysisState& target, const CEs2TexImageRecord& image);

// The ES3 words of a vertex-array attribute at live index `index`: its
// divisor, and an integer attribute's pointer (true: the pointer is set).
bool RestoreEs3AttribArray(const CEs2AnalysisState& target, const CEs2AnalysisState& current, u32 index,
                           const CEs2VertexAttribRecord& attrib, const void* pointer);

// The value of an unsigned or non-square matrix uniform at live location
// `location` of the program in use; false for a uniform of another kind.
bool SetEs3UniformValue(i32 location, const CEs2UniformRecord& uniform);
