// The installed and repository package models and the search filter, without a window: cells, looks,
// plain-text tool tips, the channel files fetched once and cached, and the failures of a channel.
// Not the windows that fill them.
#include "packages/windows/installedpackagesmodel.h"
#include "packages/windows/repopackagesmodel.h"

#include "packagefixture.h"

#include <QFont>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Makes one entry with the fields the installed model is tested on. The version cell is expected
// as version and build joined by a dash, so version "1.2.0" with build 3 compares with a
// latest_version of "1.2.0-3".
QJsonObject package(const char* name, const char* version, int build, const char* latest)
{
    return {{"name", name}, {"version", version}, {"build_number", build}, {"latest_version", latest},
            {"base_url", "https://chan.test/pkgs/orvex"}};
}

QVariant cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role);
}

} // namespace

TEST(InstalledPackagesModel, VersionTextAndUpdateLooks)
{
    InstalledPackagesModel model;
    // One row for each case: a has a newer build (1.3.0-0 against 1.2.0-3), b has no latest
    // version, c is already at its latest, the bare number 7 is not an object, and d has markup in
    // its name. The rows are addressed by position below, so a new entry belongs at the end.
    model.setPackages({package("a", "1.2.0", 3, "1.3.0-0"), package("b", "1.2.0", 3, ""),
                       package("c", "1.2.0", 3, "1.2.0-3"), QJsonValue(7), package("<i>d</i>", "1", 0, "2-0")});
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(cell(model, 0, 1).toString(), "1.2.0-3");
    EXPECT_EQ(cell(model, 0, 3).toString(), "https://chan.test/pkgs/orvex");
    const struct {
        int row;
        bool update;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The bold font is looked for in the Latest Version column, while the background is
        // checked on the outer columns 0 and 3 to show that the tint spans the row.
        EXPECT_EQ(cell(model, c.row, 2, Qt::FontRole).value<QFont>().bold(), c.update);
        EXPECT_EQ(cell(model, c.row, 0, Qt::BackgroundRole).isValid(), c.update);
        EXPECT_EQ(cell(model, c.row, 3, Qt::BackgroundRole).isValid(), c.update);
    }
    EXPECT_EQ(cell(model, 0, 0, Qt::BackgroundRole).value<QColor>(), QColor::fromRgbF(0, 128 / 255.0, 0, 0.1));
    EXPECT_FALSE(cell(model, 0, 0, Qt::FontRole).isValid());
    for (int column = 0; column < 4; ++column)
        EXPECT_FALSE(cell(model, 3, column).isValid()) << column; // not an object: an empty row
    EXPECT_EQ(cell(model, 0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(cell(model, 0, 0, Qt::TextAlignmentRole).isValid());
    // The surrounding qt tag makes Qt take the tip as rich text, so the name inside must be
    // escaped or its tags would be rendered instead of shown.
    EXPECT_EQ(cell(model, 4, 0, Qt::ToolTipRole).toString(), "<qt>&lt;i&gt;d&lt;/i&gt;</qt>");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Latest Version");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // A table cell has no children. A row count above 0 for a valid parent would give views and
    // proxies a tree to walk into.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST(PackageFilterProxyModel, SearchTextIsLiteralAndWithoutCase)
{
    InstalledPackagesModel model;
    model.setPackages(cannedArray("list.json"));
    PackageFilterProxyModel filter;
    filter.setSourceModel(&model);
    // A lone "[" is an incomplete pattern as a regular expression; as literal text it is in none
    // of the five names and leaves no row. The empty text lets all five through in source order.
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {"ov.x", {"ov.x"}},
        {"OVT", {"ovtools"}},
        {"", {"ovtools", "ovplot", "numpy", "ov.x", "ovxyz"}},
        {"[", {}},
    };
    // One filter serves all cases, so each text must fully replace the one before: after "OVT" has
    // left one row, the empty text has to bring back five.
    for (const auto& c : cases) {
        filter.setSearchText(c.text);
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row)
            names << modelDisplayData(&filter, row, 0);
        EXPECT_EQ(names, c.names) << c.text.toStdString();
    }
}

TEST(InstalledPackagesView, SelectedEmitsTheFirstNewIndexOnly)
{
    InstalledPackagesModel model;
    model.setPackages(cannedArray("list.json"));
    InstalledPackagesView view;
    view.setModel(&model);
    QSignalSpy selected(&view, &InstalledPackagesView::selected);
    view.selectRow(2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toModelIndex().row(), 2);
    // Clearing gives a selection change with nothing newly selected, so there is no index to send
    // and the count stays at 1.
    view.clearSelection();
    EXPECT_EQ(selected.count(), 1);
}

class RepoModel : public PackageWindows
{
protected:
    // Takes the last array element of each package in the canned search. QJsonObject returns its
    // keys sorted, which fixes the rows as ovgone, ovsolo, ovtools whatever the order in the file;
    // the tests rely on these row numbers. With installed set, just ovtools gets the
    // installed_local mark.
    QJsonArray entries(bool installed)
    {
        QJsonArray result;
        const QJsonObject search = QJsonDocument::fromJson(cannedSearch(server_)).object();
        for (const QString& name : search.keys()) {
            QJsonObject entry = search.value(name).toArray().last().toObject();
            if (installed && name == "ovtools")
                entry.insert("installed_local", true);
            result.append(entry);
        }
        return result;
    }
    // Counts over all requests the server has recorded during the test, so the number is a running
    // total and not the downloads since the last call.
    int downloads() const
    {
        int count = 0;
        for (const QByteArray& request : server_.requests)
            count += request.startsWith("GET /chan/channeldata.json") ? 1 : 0;
        return count;
    }
};

TEST_F(RepoModel, OneDownloadPerChannelThenTheCache)
{
    RepoPackagesModel model;
    // The spy must be connected before setPackages, because with cached channels the signal comes
    // during that call.
    QSignalSpy loaded(&model, &RepoPackagesModel::loadedMetadata);
    model.setPackages(entries(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWaitMs));
    EXPECT_EQ(downloads(), 1);
    const QStringList names{"ovgone", "ovsolo", "ovtools"};
    ASSERT_EQ(model.rowCount(), 3);
    // The channel file loaded but has no entry for ovgone. This text differs from the one for a
    // channel that failed, so the user can tell the two apart.
    EXPECT_EQ(cell(model, 0, 2).toString(), "Package metadata not found in channeldata.json");
    EXPECT_EQ(cell(model, 1, 2).toString(), "Solo package");
    EXPECT_EQ(cell(model, 2, 2, Qt::ToolTipRole).toString(),
              "<qt>Tools &lt;b&gt;bold&lt;/b&gt; &lt;a href=&quot;https://evil.test&quot;&gt;link&lt;/a&gt;</qt>");
    for (int column = 0; column < 4; ++column) {
        // The mark on ovtools tints its whole row; ovsolo, without the mark, has no background at
        // all rather than a default colour.
        EXPECT_EQ(cell(model, 2, column, Qt::BackgroundRole).value<QColor>(), QColor::fromRgbF(0, 1, 0, 0.2));
        EXPECT_FALSE(cell(model, 1, column, Qt::BackgroundRole).isValid());
    }
    model.setPackages(entries(false));
    EXPECT_EQ(loaded.count(), 2); // only cached channels: at once
    EXPECT_EQ(downloads(), 1);
    // The same entries now cost a second download, which shows that the cache and not the
    // unchanged package list had saved the first one.
    model.clearChannelCache();
    model.setPackages(entries(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 3; }, kWaitMs));
    EXPECT_EQ(downloads(), 2);
}

TEST_F(RepoModel, AFailedOrSilentChannelStillEndsTheWait)
{
    SettingsHandle settings = createSettings();
    // The silent server does not end the request by itself, so the model's own timeout has to. It
    // is set before the models are made and start their downloads.
    settings->setValue(settingsKey(CondaUtils::kChannelDataTimeoutKey), 300);
    const struct {
        const char* name;
        QByteArray reply; // empty: the server never finishes its answer
    } cases[] = {{"missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}, {"silent", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both server fields are set in each round since the server is shared: the 404 case gives
        // hold false, the empty reply gives hold true.
        server_.hold = c.reply.isEmpty();
        server_.replies["/chan/channeldata.json"] = c.reply;
        RepoPackagesModel model;
        QSignalSpy loaded(&model, &RepoPackagesModel::loadedMetadata);
        model.setPackages(entries(false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWaitMs));
        // A failed channel is reported in the cells, and loadedMetadata still comes. Whoever waits
        // for that signal is released, and no channel stays counted as pending.
        EXPECT_EQ(cell(model, 1, 2).toString(), "Error processing channeldata.json");
        EXPECT_EQ(model.pendingChannels(), 0);
    }
    settings->remove(settingsKey(CondaUtils::kChannelDataTimeoutKey));
}

TEST_F(RepoModel, AnOversizedChannelFileIsDropped)
{
    SettingsHandle settings = createSettings();
    // The reply is still the good file from SetUp, so this limit of 64 bytes alone makes the load
    // fail, with the same cell text as a channel that cannot be reached.
    settings->setValue(settingsKey(CondaUtils::kChannelDataMaxBytesKey), 64);
    RepoPackagesModel model;
    QSignalSpy loaded(&model, &RepoPackagesModel::loadedMetadata);
    model.setPackages(entries(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kWaitMs));
    EXPECT_EQ(cell(model, 1, 2).toString(), "Error processing channeldata.json");
    settings->remove(settingsKey(CondaUtils::kChannelDataMaxBytesKey));
}
