// A kept window placement against the screens there are now.
#include "common/windowplacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, APlacementOffEveryScreenIsCentredOnTheNearestOne)
{
    const QList<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    const struct {
        const char* name;
        QRect kept, placed;
    } cases[] = {
        {"on the first", QRect(100, 50, 800, 600), QRect(100, 50, 800, 600)},
        {"partly on the second", QRect(2800, 900, 800, 600), QRect(2800, 900, 800, 600)},
        {"above the first", QRect(-3, -900, 800, 600), QRect(400, 200, 800, 600)},
        {"right of the second", QRect(5000, 100, 640, 480), QRect(1920, 272, 640, 480)},
        {"larger than the nearest", QRect(-5000, 0, 2000, 1200), QRect(0, 0, 1600, 1000)},
        {"invalid", QRect(), QRect()},
    };
    for (const auto& c : cases) EXPECT_EQ(placementOnScreens(c.kept, screens), c.placed) << c.name;
    EXPECT_EQ(placementOnScreens(QRect(-9000, 0, 10, 10), {}), QRect(-9000, 0, 10, 10)) << "no screen";
}

} // namespace
