#pragma once

class CCallInfo;
class SApiTypeBase;
class SDataPtr;

// Adds "indices" of an indexed draw that records its index block and index
// pointer: the block when it holds bytes, else the recorded index pointer (an
// offset into the element-array buffer bound when the call was recorded); a
// trace without client data has only the bare pointer. The ES2 and ES3 draws
// share it.
void AddIndicesField(CCallInfo* info, bool recorded, SDataPtr& indices, SApiTypeBase& indicesOffset,
                     SApiTypeBase& bare);
