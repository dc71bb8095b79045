#pragma once
// The parts of the draw records that the ES2 and ES3 draw classes share: the
// client vertex blocks that fill the rest of a record, and the "indices" field
// of the indexed draws.

#include <vector>

class CCallInfo;
class CTrace;
class SApiTypeBase;
class SDataPtr;

// Reads client blocks until the record ends: {attribute index (layouts with
// indices); recorded pointer; u32 size; size bytes}. A block that does not fit
// in what is left of the payload ends the loop and is not kept. With `indices`
// given, each block's attribute index goes there (-1 for layouts without).
void ReadDrawBlocks(CTrace& trace, std::vector<SDataPtr*>& blocks, std::vector<int>* indices, bool withIndices);
void DeleteDrawBlocks(std::vector<SDataPtr*>& blocks);

// Adds "indices" as the index block when it holds bytes, else as the recorded
// index pointer (an offset into the element-array buffer bound when the call
// was recorded); a trace without client data has only the bare pointer.
void AddIndicesField(CCallInfo* info, bool recorded, SDataPtr& indices, SApiTypeBase& indicesOffset,
                     SApiTypeBase& bare);
