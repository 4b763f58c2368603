// The editing widget of one source file: the file's life (new, load, reload, save), codec and line ends, the
// lexer by suffix, margins and marks, keys, the statement at the caret, the formatter and comment toggle, the
// parse marks, the procedure lookup, the context menu, tool tips, declarations and usages.
// Not the document window around it (split views, info bar, procedure menu) nor the editor page.
#pragma once

#include "codeedit/abstractqsciscintilla.h"
#include "codeedit/abstractworker.h"
#include "editor/document/doctokens.h"
#include "editor/document/linemarker.h"
#include "framework/utils/fileutils.h"
#include "framework/utils/textfileformat.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSharedData>
#include <QStringList>
#include <QUrl>

#include <memory>

class QHelpEvent;
class QMenu;
class QTextCodec;
class SmartReader;
class SourceDocument;

// The background definition scan as the document reads it; the definition scanner derives from it.
class DefinitionScanJob : public AbstractWorker
{
public:
    using AbstractWorker::AbstractWorker;
    virtual QStringList procedureList() const = 0; // "name|...|declaration" per procedure
    virtual QStringList completionEntries() const = 0;
    virtual QMap<int, QString> definitions() const = 0; // 0-based line to procedure or structure name
    virtual QSet<int> structureLines() const = 0;       // those of definitions that define a structure
};

// What both views of one document share; freed with its last view.
class SourceDocumentData : public QSharedData
{
public:
    SourceDocumentData();
    ~SourceDocumentData();
    SourceDocumentData(const SourceDocumentData&) = delete;
    SourceDocumentData& operator=(const SourceDocumentData&) = delete;

    std::unique_ptr<SmartReader> reader;
    DefinitionScanJob* worker = nullptr;
    QMap<int, QString> definitions;
    QSet<int> structureLines;
    std::unique_ptr<QMenu> contextMenu;
    QString path;
    bool isNew = true;
    QDateTime lastModified;
    bool reloadAsked = true;
    QHash<int, QList<LineMarker>> runMarkers;
    QHash<int, QList<LineMarker>> parseMarkers;
    QString highlightedWord;
    std::unique_ptr<DocScan> scanResult; // null until the first parse, or when the parser failed
    Utils::FileName filePath;
    Utils::TextFileFormat format;
    Utils::TextFileFormat::ReadResult readResult = Utils::TextFileFormat::ReadOk;
    QByteArray decodingErrorSample;
    // A failed read leaves the view read-only: no save may write the failed text over the file.
    bool readFailed = false;
};

class SourceDocument : public AbstractQsciScintilla
{
    Q_OBJECT

public:
    explicit SourceDocument(QWidget* parent = nullptr);
    SourceDocument(SourceDocument* primary, QWidget* parent = nullptr);
    ~SourceDocument() override;

    bool event(QEvent* e) override;
    void setEditorFont(const QFont& font) override;
    bool isAutocompleteManual() override;

    bool maybeSave();
    bool reload(QString* errorString);
    bool reloadWithCodec(QString* errorString, QTextCodec* codec);
    void refreshFromDisk();
    void resetLastModified();
    void chooseLexer(const QString& suffix);
    void goToLineAndWord(int line, const QString& word);
    void addErrorMarker(const LineMarker& marker);
    void clearErrorMarkers();

    Utils::FileName filePath() const { return d->filePath; }
    Utils::TextFileFormat format() const { return d->format; }
    QTextCodec* textCodec() const;
    void setTextCodec(QTextCodec* codec);
    bool hasDecodingError() const { return d->readResult == Utils::TextFileFormat::ReadEncodingError; }
    QByteArray decodingErrorSample() const { return d->decodingErrorSample; }
    Q_INVOKABLE QString fileName() const;
    QString path() const { return d->path; }
    // Whether the document has no file yet (a new document, or one named but never written).
    bool isNewFile() const { return d->isNew; }
    QWidget* sourceWindow() const;
    const SourceDocumentData& data() const { return *d; }

    // The statement F4 runs without a selection: its text (simplified; empty or ";" runs nothing) and the
    // position the caret moves to afterwards.
    struct CaretStatement {
        QString text;
        int nextPosition = 0;
    };
    CaretStatement statementAtCaret();

    // Parse and navigation.
    void reparse(bool textChanged);
    void startDefinitionScan();
    void updateParseWarnings();
    QString procedureAtLine(int line);
    int declarationAtCursor(); // token index in the scan, -1 for none
    std::vector<int> usagesOf(int token = -1);
    void highlightUsages(bool force);
    bool goToDeclaration() override;
    void buildContextMenu();
    QMenu* contextMenu() const { return d->contextMenu.get(); }
    // The rich-text tool tip of the margin at a line, empty without marks there.
    QString marginToolTip(int line) const;

    // Where the definition scan comes from; without it no scan starts.
    using DefinitionScanFactory = DefinitionScanJob* (*)(SourceDocument* owner, const QList<QByteArray>& rawLines);
    static DefinitionScanFactory definitionScanFactory;

signals:
    void customLexerAdded();
    void changeWindowTitle(QString title);
    void navbarEventCaught(QEvent* event);
    void receivingFocus();
    void requestDelete(QWidget* window);
    void requestHelpPreview(QString name, QUrl url, QPoint point);
    void requestHideHelpPreview();
    void requestCtrlF1();
    void breakpointRequested(int margin, int line);
    void bookmarkRequested(int margin, int line);
    void requestFunctionRefresh();
    void symbolHovered(QString name, QUrl url, QPoint point);
    void workerPreparationCancelled();
    void workerPreparationStarted();
    void workerPreparationFinished();
    void functionListUpdated(QStringList procedures);
    void aboutToOpen(QString fileName);
    void openFinishedSuccessfully();
    void aboutToReload();
    void reloadFinished(bool success);
    void changed();
    void filePathChanged(Utils::FileName oldName, Utils::FileName newName);

public slots:
    void newFile(QString filePath = QString());
    bool loadFile(QString fileName);
    bool save();
    bool saveAs();
    void resizeMargin();
    void toggleBlockComment();
    bool checkReload();
    void formatText();
    bool findLibrarySymbol();
    void findInlineHelp();
    void runSelectedText() override;

private slots:
    void handleMarginClicked(int margin, int line, Qt::KeyboardModifiers state);
    void showContextMenu(const QPoint& pos);
    void findHelpIntrinsic();
    void findUsages();

private:
    void setupEditor();
    void setFilePath(const QString& file);
    bool openFile(QString* errorString, const QString& fileName, bool reload);
    // Writes the text to target; a failure goes to errorString, or without one to a message box
    // that names the file and the system's reason.
    bool writeFile(QString* errorString, const QString& target);
    void appendText(const QString& text);
    bool confirmLossySave();
    QString askSaveName();
    bool keyEvent(QKeyEvent* key);
    bool definitionScanEnded();
    bool toolTipEvent(QHelpEvent* help);
    bool textToolTip(QHelpEvent* help);
    bool parseText();
    int tokenPosition(int64_t line, int64_t column);
    void fillIndicator(int indicator, int from, int to);
    void clearIndicator(int indicator);
    bool addParseMarker(const LineMarker& marker);
    bool isOrvexLexer() const;
    bool isPreprocessorAt(int pos);
    bool commentStyleAt(int pos);
    bool stringStyleAt(int pos);
    int charAt(int pos);

    QExplicitlySharedDataPointer<SourceDocumentData> d;
};

// Tool-tip texts (names and prototypes escaped): a built-in's prototype from the API entries, and the
// declaration of a procedure from the procedure menu's entries (matched: an entry has the name).
QString apiPrototypeToolTip(const QStringList& entries, const QString& expression);
QString procedureToolTip(const QList<QStringList>& entries, const QString& expression, bool* matched);
