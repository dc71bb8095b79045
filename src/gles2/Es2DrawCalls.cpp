// The parts of the ES2 draw classes that the call table cannot say: the client
// vertex blocks that fill the rest of a draw record, and the "indices" field of
// glDrawElements.

#include "gles2/Es2Calls.h"

namespace {

// "indices" of the layouts with client blocks: the index block when it holds
// bytes, else the offset the application passed with an element-array buffer
// bound; a trace without client data has only the bare pointer.
template <typename Draw>
void VisitElementsWithBlocks(Draw& call, CCallInfo* info, bool withData)
{
    call.CEs2Call::Visit(info, withData);
    info->AddField("mode", &call.m_mode, false);
    info->AddField("count", &call.m_count, false);
    info->AddField("type", &call.m_type, false);
    const bool recorded = call.m_trace->IsRecordedWithData() != 0;
    if (!recorded)
        info->AddField("indices", &call.m_indicesPtr, false);
    else if (call.m_indices.GetData())
        info->AddField("indices", &call.m_indices, false);
    else
        info->AddField("indices", &call.m_indicesOffset, false);
    if (withData && recorded) {
        info->AddField("indicesOffset", &call.m_indicesOffset, true);
        info->AddField("vertexData", &call.m_vertexData, true);
        info->AddField("vertexDataIndex", &call.m_vertexDataIndex, true);
    }
}

} // namespace

void CEs2_glDrawArrays_v1::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertexData.m_vector, m_vertexDataIndex.m_vector, false);
}

void CEs2_glDrawArrays_v1::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertexData.m_vector);
}

void CEs2_glDrawArrays_v14::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertexData.m_vector, m_vertexDataIndex.m_vector, true);
}

void CEs2_glDrawArrays_v14::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertexData.m_vector);
}

void CEs2_glDrawElements_v1::Visit(CCallInfo* info, bool withData)
{
    CEs2Call::Visit(info, withData);
    info->AddField("mode", &m_mode, false);
    info->AddField("count", &m_count, false);
    info->AddField("type", &m_type, false);
    // Without client data the block is not in the record and stays empty.
    if (m_indices.GetSize() != 0)
        info->AddField("indices", &m_indices, false);
    else
        info->AddField("indices", &m_indicesOffset, false);
}

void CEs2_glDrawElements_v7::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertexData.m_vector, m_vertexDataIndex.m_vector, false);
}

void CEs2_glDrawElements_v7::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertexData.m_vector);
}

void CEs2_glDrawElements_v7::Visit(CCallInfo* info, bool withData)
{
    VisitElementsWithBlocks(*this, info, withData);
}

void CEs2_glDrawElements_v14::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertexData.m_vector, m_vertexDataIndex.m_vector, true);
}

void CEs2_glDrawElements_v14::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertexData.m_vector);
}

void CEs2_glDrawElements_v14::Visit(CCallInfo* info, bool withData)
{
    VisitElementsWithBlocks(*this, info, withData);
}
