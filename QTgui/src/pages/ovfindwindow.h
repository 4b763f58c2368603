// The find and replace bar: an editor with a search drawer below it that searches as the user
// types, steps, replaces, replaces all in one undo step, searches inside a multi-line selection
// and highlights the visible matches. Not the search in files (the browser it hides on Escape).
#pragma once

#include "pages/editorsearch.h"

#include <QMainWindow>

class AbstractQsciScintilla;
class QCheckBox;
class QLineEdit;
class QSplitter;
class QToolButton;
class QPushButton;

class OVFindWindow : public QMainWindow
{
    Q_OBJECT

public:
    OVFindWindow(AbstractQsciScintilla* editor, bool findOnly, QWidget* parent = nullptr);

    virtual bool hasSearchFocus();
    void showFindAction();
    AbstractQsciScintilla* document() const { return document_; }

    // The drawer's limits: one row of controls, or two with the replace row.
    static constexpr int FindOnlyDrawerHeight = 30;
    static constexpr int DrawerHeight = 58;
    static constexpr int StatusTimeoutMs = 4000;

public slots:
    void hideFindAction();
    bool findPrevAction();
    bool findNextAction(bool wrap);
    bool findNextAction();
    void replacePrevAction();
    void replaceNextAction();
    bool performDynamicSearch(QString searchTxt);
    void replaceCurrentAction();
    void replaceAllAction();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Another view of the text becomes the searched editor; a search under way starts afresh.
    void setSearchedDocument(AbstractQsciScintilla* editor);
    QSplitter* outerSplitter;

private slots:
    void invalidateOptions();
    void handleDocumentUpdate(int updated);

private:
    void buildDrawer();
    QToolButton* drawerButton(int iconId, const QString& toolTip, int width);
    void connectDrawer();
    bool startSearch(const QString& text);
    bool stepSearch(bool forward, bool wrap);
    void replaceAndFind(bool forward);
    bool selectionMatchesFindText() const;
    void replaceMatch();
    void restoreRangeEnd();
    void resetHighlight();
    void clearIndicator(int indicator);
    void clearIndicators();
    void seedFromCaret(const QString& seed);
    void markRange();
    void highlightPart(int from, int to);
    void showStatus(const QString& text);
    void showNotFound(const QString& text);
    bool inRangeSearch() const { return rangeStart >= 0; }

    AbstractQsciScintilla* document_;
    QWidget* drawer = nullptr;
    bool findOnly;
    QToolButton* hideButton = nullptr;
    QLineEdit* findField = nullptr;
    QToolButton* findPrevButton = nullptr;
    QToolButton* findNextButton = nullptr;
    QCheckBox* wholeWordBox = nullptr;
    QCheckBox* matchCaseBox = nullptr;
    QLineEdit* replaceField = nullptr;
    QToolButton* replacePrevButton = nullptr;
    QToolButton* replaceNextButton = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    int lastSearchLength = 0;
    int rangeStart = -1;
    int rangeEnd = -1;
    int lastFindPosition = -1;
    int highlightStart = -1;
    int highlightEnd = -1;
    bool optionsChanged = false;
    bool lastStepForward = true;
    EditorSearch search;
};
