#include "gles2/Es2DrawBlocks.h"

#include <memory>

#include "core/Trace.h"
#include "model/CallInfo.h"
#include "model/DataBlocks.h"
#include "model/ScalarTypes.h"

void ReadDrawBlocks(CTrace& trace, std::vector<SDataPtr*>& blocks, std::vector<int>* indices, bool withIndices)
{
    // The bytes left are taken from the stream position, so any recorded width
    // of GLint or of the pointer is followed; a damaged tail costs the draw its
    // remaining blocks, not the load.
    const u64 indexWidth = withIndices ? gx_detail::RecordedWidth(trace, 17) : 0;
    const u64 head = indexWidth + gx_detail::RecordedWidth(trace, 0) + 4;
    try {
        while (trace.GetPayloadLeft() >= head) {
            std::unique_ptr<SDataPtr> block(new SDataPtr);
            int index = -1;
            if (withIndices) {
                TintType<17> recorded;
                trace >> recorded;
                index = recorded.GetValue();
            }
            // Refuses a size beyond the bytes left before reading any of them.
            trace >> *block;
            blocks.reserve(blocks.size() + 1);
            if (indices) {
                indices->reserve(indices->size() + 1);
                indices->push_back(index);
            }
            blocks.push_back(block.release());
        }
    } catch (...) {
        // The blocks read so far stay; the draw is played with them.
    }
}

void DeleteDrawBlocks(std::vector<SDataPtr*>& blocks)
{
    for (SDataPtr* block : blocks)
        delete block;
    blocks.clear();
}

void AddIndicesField(CCallInfo* info, bool recorded, SDataPtr& indices, SApiTypeBase& indicesOffset,
                     SApiTypeBase& bare)
{
    if (!recorded)
        info->AddField("indices", &bare, false);
    else if (indices.GetData())
        info->AddField("indices", &indices, false);
    else
        info->AddField("indices", &indicesOffset, false);
}
