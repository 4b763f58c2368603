// The search-and-replace-in-files tool: one process-wide object that owns the search worker and the browser
// window with its form (search, advanced and replace tabs), the histories of its three combo boxes, the
// special folder entries, the results tree and its settings, the search flow, the usage search and the
// replace in files.
// Not the dock that hosts the window nor the status bar that shows its texts (the editor page).
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <chrono>

#include "editor/page/editorhosting.h"
#include "pages/pageinterfaces.h"
#include "search/searchrequest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QTabWidget;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class SourceDocument;
class SourceSearchThread;

class SourceBrowser : public QObject, public SearchBrowserInterface
{
    Q_OBJECT
    Q_INTERFACES(SearchBrowserInterface)

public:
    using enum SearchFolderRow; // the special folder entries, by row
    // The entries the combo boxes hold at most.
    static constexpr int MaxHistory = 10;

    // The process-wide browser, created on first use; a browser built directly is the tests' own.
    static SourceBrowser* instance();
    SourceBrowser();
    ~SourceBrowser() override;

    // SearchBrowserInterface
    void addDirectoryToHistory(const QString& dir) override;
    void setSpecialDirectory(int key, const QString& paths) override;
    void onStatusTexts(QObject* context, std::function<void(const QString&)> status,
                       std::function<void(const QString&)> labelOne,
                       std::function<void(const QString&)> labelTwo) override;
    void setControlsEnabled(bool enabled);
    static QString filePathOfItem(const QTreeWidgetItem* item);
    void readSettings();
    void collectRequest();
    void prepareRequest(const SearchRequest& request);
    void launchSearch();
    bool showUsages(SourceDocument* document);
    void searchUsages(const SearchRequest& request);
    // The elapsed time of a search as the status text shows it: "0.532 s", "1.500 m".
    static QString searchTimeText(double seconds);
    // The usage expressions of a prepared term, assignments first.
    static QVector<QRegularExpression> usageExpressions(const QString& term, int usageKinds,
                                                        QRegularExpression::PatternOptions options);

    // What the editor page hosts and the tests read.
    QMainWindow* window() const { return browserWindow; }
    QTreeWidget* results() const { return resultsTree; }
    QComboBox* searchCombo() const { return searchCombo_; }
    QComboBox* patternCombo() const { return patternCombo_; }
    QComboBox* directoryCombo() const { return directoryCombo_; }
    QLineEdit* replaceEdit() const { return replaceEdit_; }
    QLineEdit* maxSizeEdit() const { return maxSizeEdit_; }
    QCheckBox* checkBox(const QString& objectName) const;
    QPushButton* button(const QString& objectName) const;
    QLabel* searchTermLabel() const { return searchTermLabel_; }
    const SearchRequest& lastRequest() const { return request; }
    SourceSearchThread* worker() const { return worker_; }

signals:
    void requestSearch(SearchRequest request);
    void statusChanged(QString text);
    void statusLabelOneChanged(QString text);
    void statusLabelTwoChanged(QString text);

public slots:
    void showBrowser(bool useActiveWord = true) override;
    void hideBrowser() override;
    // The source document's Find Usages.
    bool listDocumentUsages(QObject* document) override;
    void searchFor(const QVariantMap& request) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private slots:
    void setWorkingDirectory(const QString& path);
    void chooseDirectory();
    void updateSearchDirLabels(const QString& text);
    void showDirToolTip(const QString& text);
    void updateLibraryDirectoryPaths();
    void writeSettings();
    void updateCheckState(QTreeWidgetItem* item);
    void openMatch(QTreeWidgetItem* item);
    void handleResultsContextMenu(const QPoint& pos);
    void expandResultItem();
    void collapseResultItem();
    void checkAllResults();
    void uncheckAllResults();
    void performSearch();
    void clearSearch();
    void stopSearch();
    void updateCurrentPath(const QString& path);
    void handleMatches(QTreeWidgetItem* item);
    void searchFinished();
    void performReplace();

private:
    void createWorker();
    QWidget* createSearchTab();
    QWidget* createAdvancedTab();
    QWidget* createReplaceTab();
    void createResultsTree();
    void connectSources();
    void addTermToHistory(const QString& term);
    void addPatternToHistory(const QString& patterns);
    int builtInPatternCount() const { return 2; }
    void setAllResultsChecked(bool checked);
    void bringUp();

    friend class SourceBrowserReplace;

    SourceSearchThread* worker_ = nullptr;
    QThread* workerThread = nullptr;
    SearchRequest request;
    bool replaceStop = false;
    std::chrono::steady_clock::time_point startTime;
    int matchCount = 0, fileCount = 0;
    QMap<int, QString> specialFolders;

    QMainWindow* browserWindow = nullptr; // owned; its destruction writes the settings
    QTabWidget* tabs = nullptr;
    QWidget* input = nullptr;
    QComboBox* searchCombo_ = nullptr;
    QComboBox* patternCombo_ = nullptr;
    QComboBox* directoryCombo_ = nullptr;
    QLineEdit* maxSizeEdit_ = nullptr;
    QLineEdit* replaceEdit_ = nullptr;
    QLabel* searchTermLabel_ = nullptr;
    QTreeWidget* resultsTree = nullptr;
    QMenu* resultsMenu = nullptr;
};
