// The graphics page's export, save and open of graph containers offscreen: file names, the
// interpreter's save, the save dialog's filters from the image writer, the format checks, graph
// file versions and several files opened at once; the settings tree's values and changes on a
// real graph. Not plotcore's drawing or file contents.
#include "gfx/graphfileactions.h"
#include "common/guiutils.h"
#include "gfx/graphsettingsapply.h"
#include "gfx/graphsettingsrows.h"

#include "container/graphicscontainer.h"
#include "graphfixture.h"
#include "guigraph.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovproxywidget.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A page of containers, the current one active, with prompts that record and answer.
struct PageFixture {
    QTemporaryDir dir;
    QString oldCurrent = QDir::currentPath();
    std::vector<std::unique_ptr<GraphicsContainer>> tabs;
    GraphicsContainer* active = nullptr;
    QStringList criticals, warnings;
    QString answer, answerFilter; // the save dialog's name and chosen filter
    QString offeredFilters;
    QStringList offeredFolders; // the start folder of each dialog, in turn
    QStringList openAnswer;
    int modeSwitches = 0;
    std::unique_ptr<GraphFileActions> actions;

    PageFixture() {
        QDir::setCurrent(dir.path());
        GfxPrompts prompts;
        prompts.critical = [this](QWidget*, const QString& t) { criticals << t; };
        prompts.warning = [this](QWidget*, const QString& t) { warnings << t; };
        prompts.saveFileName = [this](QWidget*, const QString&, const QString& folder, const QString& filters,
                                      QString* chosen) {
            offeredFolders << folder;
            offeredFilters = filters;
            if (!answerFilter.isEmpty()) *chosen = answerFilter;
            return answer;
        };
        prompts.openFileNames = [this](QWidget*, const QString&, const QString& folder, const QString&) {
            offeredFolders << folder;
            return openAnswer;
        };
        GraphFileActions::Page page;
        page.window = [] { return nullptr; };
        page.activeWidget = [this] { return active; };
        page.newContainer = [this] { return newTab(); };
        page.activateMode = [this] { ++modeSwitches; };
        actions = std::make_unique<GraphFileActions>(page, prompts);
    }
    ~PageFixture() { QDir::setCurrent(oldCurrent); }

    GraphicsContainer* newTab() {
        tabs.push_back(std::make_unique<GraphicsContainer>());
        tabs.back()->resize(320, 240);
        active = tabs.back().get();
        return active;
    }
    GraphicsContainer* graphTab() {
        GraphicsContainer* c = newTab();
        GraphPtr g = fixtureGraph({8});
        g->layoutWidth = g->layoutHeight = 1;
        c->addGraph(g.get());
        return c;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

int fileVersion(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return QJsonDocument::fromJson(f.readAll()).object().value("version").toInt(-1);
}

bool writable(const char* format) { return QImageWriter::supportedImageFormats().contains(format); }

} // namespace

TEST(GraphExport, BareAndFolderNames) {
    PageFixture p;
    p.graphTab();
    p.actions->exportActiveGraph("graph.png");
    EXPECT_TRUE(QFile::exists(p.path("graph.png")));
    QDir(p.dir.path()).mkdir("sub");
    p.actions->exportActiveGraph(p.path("sub/../sub/inner.png"));
    EXPECT_TRUE(QFile::exists(p.path("sub/inner.png")));
    p.actions->exportActiveGraph("graph.plot"); // a graph file, not an image
    EXPECT_EQ(fileVersion(p.path("graph.plot")), 2);
    EXPECT_TRUE(p.criticals.isEmpty());
    EXPECT_TRUE(p.warnings.isEmpty());
}

// A program's save shows no box: each failure is its status, for the program to raise.
TEST(GraphExport, AProgramSaveReportsFailuresAsStatusesWithoutABox) {
    PageFixture p;
    EXPECT_EQ(p.actions->saveActiveGraphForProgram("x.png", 10, 8, 0, 96), GUI_NO_GRAPH);
    p.newTab(); // an empty container is no graph either
    EXPECT_EQ(p.actions->saveActiveGraphForProgram("x.png", 10, 8, 0, 96), GUI_NO_GRAPH);
    p.graphTab();
    EXPECT_EQ(p.actions->saveActiveGraphForProgram(p.path("x.nosuchformat"), 10, 8, 0, 96), GUI_BAD_EXPORT_TYPE);
    EXPECT_EQ(p.actions->saveActiveGraphForProgram(p.path("missing/graph.png"), 10, 8, 0, 96), GUI_SAVE_FAILED);
    EXPECT_EQ(p.actions->saveActiveGraphForProgram(p.path("ok.png"), 2, 1, 2, 50), 0);
    EXPECT_EQ(QImage(p.path("ok.png")).size(), QSize(100, 50));
    EXPECT_EQ(p.actions->saveActiveGraphForProgram(p.path("ok.plot"), 2, 1, 2, 50), 0);
    EXPECT_TRUE(p.criticals.isEmpty());
    EXPECT_TRUE(p.warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(p.path("x.png")));
}

TEST(GraphExport, SizedSaveWritesTheFile) {
    PageFixture p;
    p.graphTab();
    p.actions->exportActiveGraph("sized.png", 2, 1, 2, 50); // 2 x 1 inches at 50 dpi
    QImage image(p.path("sized.png"));
    EXPECT_EQ(image.size(), QSize(100, 50));
}

TEST(GraphExport, FailedWriteIsReportedAndLeavesNoFile) {
    PageFixture p;
    p.graphTab();
    p.actions->exportActiveGraph(p.path("missing/graph.png"));
    ASSERT_EQ(p.warnings.size(), 1);
    EXPECT_FALSE(QFile::exists(p.path("missing/graph.png")));
    EXPECT_TRUE(QDir(p.dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(GraphExport, FiltersComeFromTheWriter) {
    for (bool is3D : {false, true}) {
        const QStringList filters = GraphFileActions::exportFilters(is3D);
        EXPECT_EQ(filters.first(), "Portable Network Graphics (*.png)");
        EXPECT_EQ(filters.filter("(*.png)").size(), 1);
        EXPECT_EQ(filters.contains("Scalable Vector Graphics (*.svg)"), !is3D);
        EXPECT_TRUE(filters.contains("Portable Document Format (*.pdf)"));
        // Formats without a description, if the writer has any, stand under "Other".
        QStringList other;
        for (const QString& f : GraphFileActions::exportFormats(is3D))
            if (!QStringList({"bmp", "ico", "jpg", "jpeg", "png", "ppm", "tif", "tiff", "xbm", "xpm", "pdf", "svg"})
                     .contains(f))
                other << "*." + f;
        EXPECT_EQ(filters.filter(QRegExp("^Other ")).value(0), other.isEmpty() ? "" : "Other (" + other.join(' ') + ")");
    }
    if (writable("jpeg") && writable("jpg")) {
        EXPECT_TRUE(GraphFileActions::exportFilters(false).contains("Joint Photographic Experts Group (*.jpeg *.jpg)"));
    }
}

TEST(GraphExport, FileNameFromTheDialog) {
    struct Case {
        const char* typed;
        const char* filter;
        bool is3D;
        const char* expected; // empty: refused
        const char* message;
    } cases[] = {
        {"chart", "Joint Photographic Experts Group (*.jpeg *.jpg)", false, "chart.jpeg", ""},
        {"chart.svg", "", true, "", "Export format not supported."},
        {"chart.svg", "", false, "chart.svg", ""},
        {"chart.xyz", "", false, "", "Export format not supported."},
        {"chart", "All files", false, "", "No extension provided and could not determine extension from selected filter."},
        {"", "", false, "", ""},
    };
    for (const Case& c : cases) {
        PageFixture p;
        p.answer = c.typed[0] ? p.path(c.typed) : QString();
        p.answerFilter = c.filter;
        const QString name = p.actions->exportFileName(c.is3D);
        EXPECT_EQ(name, c.expected[0] ? p.path(c.expected) : QString()) << c.typed;
        EXPECT_EQ(p.criticals.value(0), c.message) << c.typed;
    }
    if (!writable("gif")) {
        PageFixture p;
        p.answer = p.path("chart.gif");
        EXPECT_EQ(p.actions->exportFileName(false), "");
        EXPECT_EQ(p.criticals, QStringList{"Export format not supported."});
    }
}

// Export, Save Graph and Load Graph start in the working folder, then where a file was last chosen.
TEST(GraphFileDialogs, StartInTheWorkingFolderThenTheFolderLastChosen) {
    PageFixture p;
    p.graphTab();
    auto askAll = [&p] {
        p.offeredFolders.clear();
        p.actions->exportFileName(false);
        p.actions->saveActiveGraphFile();
        p.actions->loadGraphFromFile(QString());
        return p.offeredFolders;
    };
    const QString working = QDir::currentPath();
    EXPECT_EQ(askAll(), QStringList({working, working, working}));
    QTemporaryDir other;
    rememberFileDialogChoice(QDir(other.path()).filePath("data.csv"));
    rememberFileDialogChoice(QString()); // a cancelled dialog
    const QString chosen = QDir(other.path()).absolutePath();
    EXPECT_EQ(askAll(), QStringList({chosen, chosen, chosen}));
}

TEST(GraphSave, NamesAndNoGraph) {
    PageFixture p;
    p.actions->saveActiveGraphFile();
    EXPECT_EQ(p.criticals, QStringList{"No active graph to save"});
    p.graphTab();
    p.answer = p.path("mygraph");
    p.actions->saveActiveGraphFile();
    EXPECT_EQ(fileVersion(p.path("mygraph.plot")), 2);
    p.answer = p.path("mygraph.json");
    p.actions->saveActiveGraphFile();
    EXPECT_EQ(fileVersion(p.path("mygraph.json")), 2);
    p.answer = p.path("missing/mygraph");
    p.actions->saveActiveGraphFile();
    EXPECT_EQ(p.warnings.size(), 1);
    EXPECT_FALSE(QFile::exists(p.path("missing")));
}

TEST(GraphLoad, VersionsDecide) {
    struct Case {
        const char* json;
        const char* critical;
        bool opened;
        bool newer;
    } cases[] = {
        {"{}", "Plot file is too old to be opened with this version of ORVEX", false, false},
        {"{\"version\": 0}", "Version of plot file is not supported by this version of ORVEX", false, false},
        {"{\"version\": -3}", "Version of plot file is not supported by this version of ORVEX", false, false},
        {"{\"version\": \"2\"}", "Version of plot file is not supported by this version of ORVEX", false, false},
        {"{\"version\": 2}", "", true, false},
        {"{\"version\": 7}", "", true, true},
    };
    for (const Case& c : cases) {
        PageFixture p;
        GraphicsContainer* opened = p.actions->loadGraphJson(QJsonDocument::fromJson(c.json).object());
        EXPECT_EQ(opened != nullptr, c.opened) << c.json;
        EXPECT_EQ(p.tabs.size(), c.opened ? 1u : 0u) << c.json; // a refused file leaves no tab
        EXPECT_EQ(p.criticals.value(0), c.critical) << c.json;
        EXPECT_EQ(p.warnings.size(), c.newer ? 1 : 0) << c.json;
        EXPECT_EQ(p.modeSwitches, c.opened ? 1 : 0);
    }
}

TEST(GraphLoad, FilesAreReadInTurn) {
    PageFixture p;
    GraphicsContainer* source = p.graphTab();
    ASSERT_EQ(source->saveToPlot(p.path("a.plot")), "");
    ASSERT_EQ(source->saveToPlot(p.path("c.plot")), "");
    QDir(p.dir.path()).mkdir("b.plot"); // exists, cannot be read as a file
    QFile junk(p.path("junk.plot"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not json");
    junk.close();
    p.tabs.clear();
    p.active = nullptr;

    p.openAnswer = QStringList{p.path("a.plot"), p.path("b.plot"), QString(), p.path("absent.plot"), p.path("c.plot")};
    p.actions->loadGraphFromFile();
    EXPECT_EQ(p.tabs.size(), 2u);
    ASSERT_EQ(p.warnings.size(), 1);
    EXPECT_TRUE(p.warnings[0].startsWith("Cannot read file " + p.path("b.plot") + ":\n"));
    for (auto& tab : p.tabs) EXPECT_FALSE(tab->isEmpty());

    // text that is not JSON, and a NaN where a number belongs: named as such with the place, not
    // as a file too old, and refused
    QFile nan(p.path("nan.plot"));
    ASSERT_TRUE(nan.open(QIODevice::WriteOnly));
    nan.write("{\"version\": 2, \"graphs\": [{\"rangeMin\": NaN}]}");
    nan.close();
    for (const char* name : {"junk.plot", "nan.plot"}) {
        p.criticals.clear();
        p.actions->loadGraphFromFile(p.path(name));
        ASSERT_EQ(p.criticals.size(), 1) << name;
        EXPECT_TRUE(p.criticals[0].startsWith("Plot file " + p.path(name) + " cannot be read: ")) << p.criticals[0].toStdString();
        EXPECT_TRUE(p.criticals[0].contains(" at character ")) << p.criticals[0].toStdString();
        EXPECT_EQ(p.tabs.size(), 2u);
    }
    p.openAnswer.clear(); // a cancelled dialog
    p.actions->loadGraphFromFile();
    EXPECT_EQ(p.tabs.size(), 2u);
}

TEST(GraphPrint, WithoutAGraph) {
    PageFixture p;
    EXPECT_FALSE(p.actions->genericPrint());
    EXPECT_EQ(p.criticals, QStringList{"No active graph to export"});
}

// The settings tree's values and changes on a real 2-D graph and its canvas.
TEST(GraphSettingsOnAContainer, ValuesReadAndChangesApplied) {
    PageFixture p;
    GraphicsContainer* c = p.graphTab();
    OVProxyWidget* proxy = c->view()->proxyItems(OVProxyWidget::GraphItem).value(0);
    ASSERT_NE(proxy, nullptr);
    auto* window = qobject_cast<GfxWindow*>(proxy->widget());
    ASSERT_NE(window, nullptr);
    auto valueOf = [](const SettingValues& values, int property, int index) {
        for (const SettingValue& v : values)
            if (v.property == property && v.index == index) return v.value;
        return QVariant();
    };
    EXPECT_EQ(graphSettingApply(c, proxy, GfxWindow::TitleCaption, QString("Prices"), 0), "");
    EXPECT_EQ(valueOf(graphSettingValues(*window), GfxWindow::TitleCaption, 0).toString(), "Prices");
    EXPECT_TRUE(valueOf(graphSettingValues(*window), GfxWindow::XAxisRangeMax, 0).isValid());

    OVGraphicsView* view = c->view();
    const QColor background = view->scene()->backgroundBrush().color();
    EXPECT_EQ(graphSettingApply(c, nullptr, GfxWindow::SceneFixedSize, false, 0), "");
    EXPECT_FALSE(valueOf(canvasSettingValues(*view, background), GfxWindow::SceneFixedSize, 0).toBool());
}
