#include "foundation/parallel/PlanesParallelProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PlaneScaler : public PlanesParallelProcessor {
public:
    ErrorValue processPlane(int index) override
    {
        if (index >= static_cast<int>(planes.size())) return ErrorValue("no plane %d", index);
        for (int& v : planes[index]) v *= index + 2;
        return ErrorValue();
    }
    std::vector<std::vector<int>> planes;
};

TEST(PlanesParallelProcessor, EachIndexGetsItsPlane)
{
    PlaneScaler p;
    ASSERT_FALSE(p.setThreadingModel("native").isError());
    ASSERT_FALSE(p.setNumThreads(4).isError());
    p.planes = {{1, 2}, {3}, {4, 5, 6}};
    EXPECT_EQ(p.run().getMsg(), "no plane 3");
    EXPECT_EQ(p.planes, (std::vector<std::vector<int>>{{2, 4}, {9}, {16, 20, 24}}));
}

}  // namespace
