/*
 * Settles which of three values an indexed draw shows under the single field name "indices"; the
 * recorded flag outranks the block's contents.
 */
#include "gles2/Es2DrawIndices.h"

#include "model/CallInfo.h"
#include "model/DataBlocks.h"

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
