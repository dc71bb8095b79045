// The part of the ES1 draw classes that the call table cannot say: the client
// blocks that fill the rest of a draw record, one per client array the draw
// used, preceded from version 14 on by the id of that array.

#include "gles1/Es1Calls.h"

void CEs1_glDrawArrays_v1::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertData.m_vector, m_vertIndex.m_vector, false);
}

void CEs1_glDrawArrays_v1::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertData.m_vector);
}

void CEs1_glDrawArrays_v14::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertData.m_vector, m_vertIndex.m_vector, true);
}

void CEs1_glDrawArrays_v14::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertData.m_vector);
}

void CEs1_glDrawElements_v1::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertData.m_vector, m_vertIndex.m_vector, false);
}

void CEs1_glDrawElements_v1::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertData.m_vector);
}

void CEs1_glDrawElements_v14::ReadClientBlocks(CTrace& trace)
{
    ReadDrawBlocks(trace, m_vertData.m_vector, m_vertIndex.m_vector, true);
}

void CEs1_glDrawElements_v14::DeleteClientBlocks()
{
    DeleteDrawBlocks(m_vertData.m_vector);
}
