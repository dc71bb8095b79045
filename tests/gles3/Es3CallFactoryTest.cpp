// The ES3 factory: one class per ID 5143-5246 for every version but 0, nothing
// built (and nothing read) outside that range, and the fields of the records
// that are not a plain list, as the players take them by position.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Es3CallFamily.h"
#include "gles3/Es3Calls.h"
#include "model/CallInfo.h"

namespace {

// Records of 128 zero bytes: more than any class reads.
const CallFactoryProbe kProbe(CreateEs3Call, 128);

TEST(Es3CallFactory, BoundsAndVersionZero)
{
    kProbe.ExpectNoneBuilt({0, 2001, 5000, 5001, 5142, 5247, 0xFFFF}, {0u, 1u, 14u, kMaxVersion});
    kProbe.ExpectNoneBuilt(CallFactoryProbe::Ids(5143, 5246), {0u});
    for (u32 version : {1u, 7u, 14u, kMaxVersion}) {
        const std::type_info* first = kProbe.Build(5143, version).Type();
        const std::type_info* last = kProbe.Build(5246, version).Type();
        ASSERT_NE(nullptr, first) << version;
        ASSERT_NE(nullptr, last) << version;
        EXPECT_TRUE(*first == typeid(CEs3_glReadBuffer_v1)) << version;
        EXPECT_TRUE(*last == typeid(CEs3_glGetInternalformativ_v1)) << version;
    }
}

// Every ID builds a call that names itself as the name list does, from a
// payload of zeros.
TEST(Es3CallFactory, EveryIdBuildsItsNamedCall)
{
    // The indexed draws read empty client blocks while a block head fits.
    kProbe.ExpectEveryIdNamed(CallFactoryProbe::Ids(5143, 5246), {1u, 14u}, 4, GetEs3CallName,
                              CallFactoryProbe::DrawsReadBlocks({5144, 5212}, 8));
}

// Field names and order of the records that are not a plain list, and of a few
// the players rely on.
TEST(Es3CallVisit, FieldsOfTheIrregularRecords)
{
    const std::vector<std::string> range = {"mode", "start", "end", "count", "type", "indices"};
    std::vector<std::string> rangeWithData = range;
    rangeWithData.push_back("indicesOffset");
    const std::vector<std::string> instanced = {"mode", "count", "type", "instanceCount", "indices"};
    std::vector<std::string> instancedWithData = instanced;
    instancedWithData.push_back("indicesOffset");
    kProbe.ExpectFields(14, "ES3", {
        {5144, true, true, rangeWithData, 6, false},
        {5144, true, false, range, 6, false},
        {5144, false, true, range, 6, false},
        {5212, true, true, instancedWithData, 5, false},
        {5212, true, false, instanced, 5, false},
        {5212, false, true, instanced, 5, false},
        {5177, true, true, {"tfbuffer"}, 0, false},
        {5177, false, true, {"tfbuffer"}, 0, false},
        {5207, true, true, {"program", "uniformBlockName"}, 2, true},
        {5237, true, true, {}, 0, false},
        {5238, true, true, {}, 0, false},
        {5166, true, true, {"srcX0", "srcY0", "srcX1", "srcY1", "dstX0", "dstY0", "dstX1", "dstY1", "mask", "filter"}, 10, false},
        {5152, true, true, {"id"}, 1, false},
        {5157, true, true, {"target"}, 1, false},
        {5169, true, true, {"target", "offset", "length", "access"}, 4, false},
        {5213, true, true, {"condition", "flags"}, 2, false},
        {5203, true, true, {"name", "index"}, 2, false},
        {5180, true, true, {"program", "count", "const* varyings", "bufferMode"}, 4, false},
        {5205, true, true, {"program", "uniformCount", "const* uniformNames", "uniformIndices"}, 4, false},
    });
}

} // namespace
