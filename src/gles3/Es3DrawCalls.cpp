// The parts of the two ES3 indexed draws that the call table cannot say: the
// client vertex blocks that fill the rest of the record (read as the ES2 draws
// read theirs, without attribute indices) and their visits.

#include "gles2/Es2DrawIndices.h"
#include "gles3/Es3Calls.h"

void CEs3_glDrawRangeElements_v1::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertexBlocks.m_vector);
}

void CEs3_glDrawRangeElements_v1::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertexBlocks.m_vector);
}

// "indices" is the index block whatever it holds; the player takes the offset
// from "indicesOffset" when an element-array buffer is bound.
void CEs3_glDrawRangeElements_v1::Visit(CCallInfo* info, bool withData)
{
    CEs3Call::Visit(info, withData);
    info->AddField("mode", &m_mode, false);
    info->AddField("start", &m_start, false);
    info->AddField("end", &m_end, false);
    info->AddField("count", &m_count, false);
    info->AddField("type", &m_type, false);
    info->AddField("indices", &m_indices, false);
    if (withData && m_trace->IsRecordedWithData())
        info->AddField("indicesOffset", &m_indicesOffset, true);
}

void CEs3_glDrawElementsInstanced_v1::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertexBlocks.m_vector);
}

void CEs3_glDrawElementsInstanced_v1::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertexBlocks.m_vector);
}

void CEs3_glDrawElementsInstanced_v1::Visit(CCallInfo* info, bool withData)
{
    CEs3Call::Visit(info, withData);
    info->AddField("mode", &m_mode, false);
    info->AddField("count", &m_count, false);
    info->AddField("type", &m_type, false);
    info->AddField("instanceCount", &m_instanceCount, false);
    const bool recorded = m_trace->IsRecordedWithData() != 0;
    AddIndicesField(info, recorded, m_indices, m_indicesOffset, m_indicesPtr);
    if (withData && recorded)
        info->AddField("indicesOffset", &m_indicesOffset, true);
}
