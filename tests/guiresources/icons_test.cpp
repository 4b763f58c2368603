// The icon table and registry, and the status icon of a button.
#include "icons/iconfactory.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Row { int id; const char* image; };
// Expanding the .def file here keeps its order and drops the name column, so the order and gap
// checks below run on the file's own rows.
const std::vector<Row> TABLE = {
#define ICON(name, id, image) {id, image},
#include "icons/icontable.def"
#undef ICON
};

// QIcon has no comparison of its own, so the rendered 16x16 pixels are compared. Two null icons
// also count as the same, so a test that means a real picture must check isNull too.
bool sameImage(const QIcon& a, const QIcon& b) {
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

TEST(IconFactory, TableHas119AscendingIdsWithoutTheUnusedOnes) {
    ASSERT_EQ(TABLE.size(), 119u);
    for (size_t i = 1; i < TABLE.size(); ++i) EXPECT_LT(TABLE[i - 1].id, TABLE[i].id);
    EXPECT_EQ(TABLE.front().id, 1);
    EXPECT_EQ(TABLE.back().id, 125);
    // Strictly rising ids from 1 to 125 without these six leave 125 - 6 = 119 values, so with the
    // size check above every other id is present exactly once.
    for (int unused : {52, 116, 118, 120, 122, 124})
        for (const Row& r : TABLE) EXPECT_NE(r.id, unused);
    EXPECT_STREQ(TABLE[64].image, "project/linkicon"); // id 66, after the gap at 52
}

TEST(IconFactory, NullIconsLoadingImageAndSharedImages) {
    EXPECT_TRUE(IconFactory::icon(IconFactory::NoIcon).isNull());
    EXPECT_TRUE(IconFactory::icon(IconFactory::IconId(52)).isNull());
    // Table rows whose icon has no pixmap. The loop at the end checks both ways, so a row that
    // gains or loses its picture fails until this list is changed.
    const std::vector<int> withoutPicture = {85, 86, 117, 119, 125};
    const QIcon loading = IconFactory::icon(IconFactory::Loading);
    ASSERT_FALSE(loading.isNull());
    EXPECT_TRUE(sameImage(loading, QIcon(":/images/loading.png")));
    EXPECT_TRUE(sameImage(IconFactory::icon(IconFactory::IconId(55)), IconFactory::icon(IconFactory::IconId(108))));
    EXPECT_FALSE(sameImage(IconFactory::icon(IconFactory::IconId(55)), IconFactory::icon(IconFactory::IconId(54))));
    for (const Row& r : TABLE) {
        const bool none = std::find(withoutPicture.begin(), withoutPicture.end(), r.id) != withoutPicture.end();
        EXPECT_EQ(IconFactory::icon(IconFactory::IconId(r.id)).pixmap(16, 16).isNull(), none) << r.id;
    }
}

TEST(IconStatusUpdater, OnALabelOnlyRecords) {
    QLabel label;
    IconStatusUpdater u(&label);
    EXPECT_EQ(u.status(), IconFactory::Loading);
    u.setStatus(IconFactory::Statuserror, "broken");
    EXPECT_EQ(u.status(), IconFactory::Statuserror);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(IconStatusUpdater, MovingWhileLoadingClearsTheOldButton) {
    QPushButton a, b;
    IconStatusUpdater u(&a);
    EXPECT_TRUE(sameImage(a.icon(), IconFactory::icon(IconFactory::Loading)));
    // The status is still Loading here, so the move takes the icon and tooltip off a and gives b
    // the loading image.
    u.setWidget(&b);
    EXPECT_TRUE(a.icon().isNull());
    EXPECT_TRUE(a.toolTip().isEmpty());
    EXPECT_TRUE(sameImage(b.icon(), IconFactory::icon(IconFactory::Loading)));
}

TEST(IconStatusUpdater, AShownStatusStaysOnTheOldButton) {
    QPushButton a, b;
    IconStatusUpdater u(&a);
    u.setStatus(IconFactory::Statuserror, "Channel unreachable");
    u.setWidget(&b);
    EXPECT_TRUE(sameImage(a.icon(), IconFactory::icon(IconFactory::Statuserror)));
    EXPECT_EQ(a.toolTip(), "Channel unreachable");
    EXPECT_EQ(u.status(), IconFactory::Loading);
}

TEST(IconStatusUpdater, DestroyingALoadingUpdaterClearsItsButton) {
    // The button is declared before both updaters and so outlives them, as an updater's destructor
    // may still change its icon.
    QPushButton a;
    auto u = std::make_unique<IconStatusUpdater>(&a);
    IconStatusUpdater copy = *u; // a copy drives the same button
    u.reset();
    EXPECT_TRUE(a.icon().isNull());
    copy.setStatus(IconFactory::Statuserror, "x");
    EXPECT_FALSE(a.icon().isNull());
}

} // namespace
