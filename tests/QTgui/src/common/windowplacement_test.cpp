// A kept window placement against the screens there are now.
#include "common/windowplacement.h"

#include <gtest/gtest.h>

namespace {

// A placement is moved wholly onto the screen it meets most, with the window manager's frame;
// one off every screen is centred on the nearest one.
TEST(WindowPlacement, APlacementIsMovedWhollyOntoAScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    const struct {
        const char* name;
        QRect kept, placed;
        QMargins frame;
    } cases[] = {
        {"on the first", QRect(100, 50, 800, 600), QRect(100, 50, 800, 600), QMargins()},
        {"partly on the second", QRect(2800, 900, 800, 600), QRect(2080, 424, 800, 600), QMargins()},
        {"title bar above the first", QRect(0, 0, 800, 600), QRect(1, 20, 800, 600), QMargins(1, 20, 1, 1)},
        {"framed, taller than the first", QRect(50, 10, 800, 1200), QRect(50, 20, 800, 979), QMargins(0, 20, 0, 1)},
        {"more on the second", QRect(1500, 100, 300, 100), QRect(1600, 100, 300, 100), QMargins()},
        {"above the first", QRect(-3, -900, 800, 600), QRect(400, 200, 800, 600), QMargins()},
        {"right of the second", QRect(5000, 100, 640, 480), QRect(1920, 272, 640, 480), QMargins()},
        {"larger than the nearest", QRect(-5000, 0, 2000, 1200), QRect(0, 0, 1600, 1000), QMargins()},
        {"invalid", QRect(), QRect(), QMargins()},
    };
    for (const auto& c : cases) EXPECT_EQ(placementOnScreens(c.kept, screens, c.frame), c.placed) << c.name;
    EXPECT_EQ(placementOnScreens(QRect(-9000, 0, 10, 10), {}), QRect(-9000, 0, 10, 10)) << "no screen";
}

} // namespace
