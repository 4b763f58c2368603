// The help page: the help collection's contents, search and index beside the help viewer, a find bar,
// the keyword lookup behind F1 and Shift+F1, and the engine the preview window shares.
// Not the viewer (helpviewer.h), the preview window (ovtooltip.h) or the help files' copy (helpfolder.h).
#pragma once

#include "pages/orvexpage.h"
#include "pages/pageinterfaces.h"

#include <QHelpLink>
#include <QUrl>

class HelpViewer;
class QHelpEngine;

class QLineEdit;
class QTabWidget;
class QPushButton;
class QWidget;

class HelpPage : public OrvexPage, public HelpPageInterface
{
    Q_OBJECT
    Q_INTERFACES(HelpPageInterface)

public:
    explicit HelpPage(QWidget* mainWindow);

    Core::Id id() const override { return "Help"; }
    QVector<int> toolbarActions() const override { return {81, 82, 83}; }

    QHelpEngine* helpEngine() const { return engine; }
    HelpViewer* viewer() const { return docView; }
    QWidget* findBar() const { return findWidget; }
    QLineEdit* findField() const { return findText; }
    bool copyAvailable() const { return canCopy; }

    // The help URL of a keyword (blanks trimmed, any case), or an empty URL.
    QUrl urlForKeyword(const QString& keyword) const override;

public slots:
    void showHelpForKeyword(const QString& word) override;
    void showInlineHelp(QWidget* editor) override;
    void showIntrinsicTooltip(const QUrl& url, const QPoint& globalPosition) override;
    void hideHelpPreview() override;
    bool handleF1() override;
    bool handleCtrlF1() override;
    void loadUrl(const QUrl& url);
    void doFind() override;
    void doFindNext() override;
    void findPrevAction();
    void findHighlightMatches();
    void hideFindAction();
    void doSearch();
    bool genericCopy() override;
    bool genericPrint() override;

private slots:
    void updateBackwardAvailable(bool available) { setActionEnabled(82, available); }
    void updateForwardAvailable(bool available) { setActionEnabled(83, available); }
    void updateCopyAvailable(bool available) { canCopy = available; }
    void handleDocumentActivated(const QHelpLink& document, const QString& keyword);
    void handleDocumentsActivated(const QList<QHelpLink>& documents, const QString& keyword);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpEngine();
    void buildWidgets();
    QWidget* buildFindBar();
    QWidget* buildIndexPanel();
    void connectWidgets();
    void showCritical(const QString& text);
    void findInPage(bool backwards);

    QString homeFolder;
    QHelpEngine* engine = nullptr;
    HelpViewer* docView = nullptr;
    QTabWidget* navBar = nullptr;
    QWidget* findWidget = nullptr;
    QLineEdit* findText = nullptr;
    QLineEdit* indexFilter = nullptr; // the Index tab's field
    QPushButton* closeButton = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
    bool canCopy = false;
};
