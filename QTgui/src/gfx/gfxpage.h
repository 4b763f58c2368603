// The graphics page: one graph container per tab, the intake of the graphs, curves and annotations
// that programs deliver, the scene modes with their actions, the "Graph Settings" dock, and the
// file operations; and the Graphics mode that shows it. Not the graphs themselves (plotcore).
#pragma once

#include "execution/hostinterfaces.h"
#include "framework/imode.h"
#include "gfx/graphfileactions.h"
#include "gfx/graphsettingsrows.h"
#include "pages/tabbedpage.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovproxywidget.h"

#include <QJsonObject>
#include <QPointer>

#include <memory>

class GfxWindow;
class GraphSettingsWidget;
class GraphicsContainer;
class OVDockWidget;
class OVGraphShape;
class OVGraphTextItem;
class QActionGroup;
class QLabel;

class GfxPage : public TabbedPage, public GraphicsPageInterface
{
    Q_OBJECT
    Q_INTERFACES(GraphicsPageInterface)

public:
    explicit GfxPage(QWidget* mainWindow);
    ~GfxPage() override;

    Core::Id id() const override { return "Graphics"; }
    QVector<int> toolbarActions() const override;

    // The intake: 1 without curves, -1 for a graph type the page does not show, else 0.
    int processGraph(qwtGraph* graph);
    int processAddCurves(qwtGraph* graph);
    int addGraphAnnotation(plotAnnotation* annotation) override;
    GraphicsContainer* newGraphicsContainer();
    int similarGraphCount(qwtGraph* graph) override;
    void setPrompts(const GfxPrompts& prompts);

    // GraphicsPageInterface
    int addGraph(qwtGraph* graph) override { return processGraph(graph); }
    int addCurves(qwtGraph* graph) override { return processAddCurves(graph); }
    void newGraphTab() override { newGraphicsContainer(); }
    void closeAllWindows() override { TabbedPage::closeAllWindows(); }
    int saveGraphForProgram(const QString& file, double width, double height, int unit, int dpi,
                            QString* reason) override;

    GraphSettingsWidget* settingsTree() const { return settingsTree_; }
    QLabel* settingsPlaceholder() const { return settingsPlaceholder_; }
    OVDockWidget* settingsDock() const { return settingsDock_; }
    int sceneMode() const { return sceneMode_; }
    int insertShapeType() const { return insertShapeType_; }
    OVProxyWidget* currentProxy() const { return currentProxy_; }
    OVGraphicsView* currentView() const { return currentView_; }
    GraphFileActions& fileActions() { return *files_; }

public slots:
    void setActiveWidget(QWidget* widget) override;
    void exportActiveGraph(const QString& fileName = QString(), double width = 0, double height = 0, int unit = 0,
                           int dpi = 0);
    void loadGraphFromFile(const QString& fileName = QString()) override;
    GraphicsContainer* loadGraphJson(const QJsonObject& object);
    void saveActiveGraphFile();
    void setGraphTitle(const QString& title);
    bool genericCopy() override;
    bool genericPrint() override;
    bool genericUndo() override;
    bool genericRedo() override;

    void buildSettingsTree(const GfxWindow* window);
    void buildSettingsTree(const OVGraphicsView* view);
    void buildSettingsTree(const OVGraphShape* shape);
    void buildSettingsTree(const OVGraphTextItem* item);
    void clearGraphSettings();

protected:
    bool canCloseTab(QWidget* widget) override;

private slots:
    void setMode(OVGraphicsScene::Mode mode);
    void setSelector(QAction* action);
    void setLineInsertType(QAction* action);
    void setReviseLayoutSelector();
    void checkGraphSettingsOnTabChange(OVTabWidget* group, int index);
    void updateGraphicsContainerScene(OVGraphicsScene* scene);
    void handleGraphAdded();
    void handleSceneSizeUpdated();
    void showGraphSettings(OVProxyWidget* proxy, bool force = false);
    void showSceneSettings(OVGraphicsScene* scene = nullptr, bool force = false);
    void showSceneSettingsForced(bool force = true);
    void selectContourColors();

private:
    GraphicsContainer* activeContainer() const;
    void createActions();
    void makeFileActions();
    bool sceneUndoRedo(bool undo);
    void createSettingsDock();
    void notifyNewGraph();
    void updateInsertActions(const GraphicsContainer* container);
    void showRows(const SettingRows& rows, const std::function<SettingValues()>& loader);
    void forEach2DScene(const std::function<void(OVGraphicsScene*)>& function) const;

    QPointer<OVProxyWidget> currentProxy_;
    QPointer<OVGraphicsView> currentView_;
    int insertShapeType_ = 0;
    int sceneMode_ = OVGraphicsScene::ReviseLayoutMode;
    OVDockWidget* settingsDock_ = nullptr;
    GraphSettingsWidget* settingsTree_ = nullptr;
    QLabel* settingsPlaceholder_ = nullptr;
    QActionGroup* lineTypes_ = nullptr;
    QActionGroup* selectors_ = nullptr;
    GfxPrompts prompts_ = GfxPrompts::standard();
    std::unique_ptr<GraphFileActions> files_;
};

class GraphicsMode : public Core::IMode
{
    Q_OBJECT

public:
    explicit GraphicsMode(QObject* parent = nullptr);
};
