// The parameter arrays of the ES1 fog, light, material, point, texture
// environment and parameter calls: a record that holds fewer values than a
// pname may read goes to the driver zero-padded, never short or null.
#include <gtest/gtest.h>

#include <vector>

#include "gles1/Es1TableActions.h"

namespace {

TEST(Es1ParamValues, ShortRecordsArePaddedWithZeros)
{
    typedef SArrayPtr<TfloatType<22>, 1, 1> TArray;
    struct Case
    {
        std::vector<float> recorded;
        std::vector<float> passed;  // the first four values handed on
        bool recordedArray;         // the record's own values, not the padded copy
    };
    const Case cases[] = {
        {{}, {0, 0, 0, 0}, false},
        {{0.5f}, {0.5f, 0, 0, 0}, false},
        {{1, 2, 3}, {1, 2, 3, 0}, false},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded.size());
        TArray params;
        if (!c.recorded.empty()) {
            params.m_items = NewCallArray<TfloatType<22>>(c.recorded.size());
            for (size_t i = 0; i < c.recorded.size(); ++i)
                params.m_items[i] = TfloatType<22>(c.recorded[i]);
            params.m_count = static_cast<u32>(c.recorded.size());
        }
        float padded[kEs1MostParamValues] = {9, 9, 9, 9};
        const float* values = Es1ParamValues(params, padded);
        ASSERT_NE(nullptr, values);
        EXPECT_EQ(c.recordedArray, values != padded);
        EXPECT_EQ(c.passed, std::vector<float>(values, values + 4));
    }
}

}  // namespace
