// The source document's file life, lexer choice, margins, run marks, keys and the statement F4 runs.
// Not the parse, the formatter or the menus (sourcedocumentparse.cpp, sourcedocumentmenu.cpp).
#include "editor/document/sourcedocument.h"
#include "engine/orvexhost.h"

#include "codeedit/lexer/lexerstylequery.h"
#include "codeedit/lexer/qscilexerorvex.h"
#include "codeedit/smartreader.h"
#include "common/guiutils.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "framework/utils/softassert.h"
#include "icons/iconfactory.h"
#include "pages/ovfindwindow.h"
#include "pages/pageinterfaces.h"
#include "preferences/preferencesdata.h"

#include <Qsci/qsciapis.h>
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerlua.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCodec>

#include <atomic>

namespace {

// Marker images at this size in pixels.
constexpr int MarkerImageSize = 16;
// Margins: symbols (breakpoints, bookmarks, marks), line numbers, folding.
enum Margin { SymbolMargin1 = 1, NumberMargin2 = 2, FoldMargin3 = 3 };
// The lexer's pre-processor style, active and inactive.
constexpr int PreprocessorStyle = 9, InactivePreprocessorStyle = 73;
// The workspace's source-folder buffer holds this many bytes with its terminator.
constexpr int SourceFolderBufferSize = 1024;

const char* const SaveFilter =
    "All ORVEX Files (*.ovs *.src *.e *.sdf *.lcg *.dec *.v);;ORVEX Code (*.ovs);;ORVEX Source (*.src);;"
    "ORVEX Example (*.e);;ORVEX Source Definition (*.sdf);;ORVEX Library (*.lcg);;ORVEX Procedure (*.v);;"
    "All Files (*)";

PreferencesData& prefs() { return PreferencesData::instance(); }

// Names tried for unnamed documents are never tried twice in one run.
std::atomic<int> untitledCounter{1};

// For a file that does not exist the time is invalid, so it differs from a time recorded while the
// file was there.
QDateTime modificationTime(const QString& path) { return QFileInfo(path).lastModified(); }

// The key must be in lower case, as chooseLexer passes it. Null means plain text without a lexer;
// a suffix not listed here, or none at all, gets the ORVEX lexer. The parent owns the lexer
// returned.
QsciLexer* lexerForSuffix(const QString& key, QObject* parent)
{
    if (key == "c" || key == "cpp" || key == "h") {
        auto* cpp = new QsciLexerCPP(parent, false);
        return cpp;
    }
    if (key == "java") return new QsciLexerJava(parent);
    if (key == "js") return new QsciLexerJavaScript(parent);
    if (key == "html" || key == "xhtml") return new QsciLexerHTML(parent);
    if (key == "lua") return new QsciLexerLua(parent);
    if (key == "css") return new QsciLexerCSS(parent);
    if (key == "pl") return new QsciLexerPerl(parent);
    if (key == "sql" || key == "ddl") return new QsciLexerSQL(parent);
    if (key == "xml") return new QsciLexerXML(parent);
    static const QStringList plain{"csv", "txt", "dat", "lcg", "plot"};
    if (plain.contains(key)) return nullptr;
    return new QsciLexerORVEX(parent);
}

} // namespace

SourceDocument::DefinitionScanFactory SourceDocument::definitionScanFactory = nullptr;

SourceDocumentData::SourceDocumentData() : reader(std::make_unique<SmartReader>()), contextMenu(new QMenu)
{
    reader->setSkipParsing(false);
    contextMenu->setTitle(QStringLiteral("View"));
}

SourceDocumentData::~SourceDocumentData() = default;

SourceDocument::SourceDocument(QWidget* parent) : AbstractQsciScintilla(parent), d(new SourceDocumentData)
{
    setupEditor();
}

// A second view of primary's document. Both views hold the same data object, so path, format, run
// marks and worker are common to them, while setupEditor runs again for this view's own margins
// and connections.
SourceDocument::SourceDocument(SourceDocument* primary, QWidget* parent)
    : AbstractQsciScintilla(primary, parent), d(primary->d)
{
    setupEditor();
}

SourceDocument::~SourceDocument()
{
    // The worker sits in the data that views share. Clearing the pointer keeps the destructor of
    // another view from releasing it a second time.
    if (d->worker) {
        d->worker->release();
        d->worker = nullptr;
    }
}

void SourceDocument::setupEditor()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModified(false);
    setMarginLineNumbers(NumberMargin2, true);
    setMarginType(NumberMargin2, NumberMargin);
    setMarginType(SymbolMargin1, QsciScintilla::SymbolMargin);
    setMarginType(FoldMargin3, QsciScintilla::SymbolMargin);
    setFolding(BoxedTreeFoldStyle, FoldMargin3);
    // Parse marks use the same pictures as run marks but have their own marker numbers, so
    // clearErrorMarkers can remove a run's marks and leave the parse marks standing.
    const QList<QPair<int, IconFactory::IconId>> images{
        {BreakpointMarker, IconFactory::Breakpoint},  {BookmarkMarker, IconFactory::Bookmark},
        {MarkerRunError, IconFactory::Statuserror},   {MarkerRunWarning, IconFactory::Statuswarning87},
        {MarkerUnusedVariable, IconFactory::Statuswarning87}, {MarkerParseError, IconFactory::Statuserror}};
    for (const auto& image : images)
        markerDefine(IconFactory::icon(image.second).pixmap(MarkerImageSize, QIcon::Normal, QIcon::Off), image.first);
    setIndentationsUseTabs(prefs().boolValue(PreferencesData::SrcUseTabs, QVariant(false)));
    setTabWidth(prefs().intValue(PreferencesData::SrcTabSize, QVariant(4)));
    setCaretWidth(2);
    if (prefs().boolValue(PreferencesData::SrcLineHighlight, QVariant(true))) {
        setCaretLineVisible(true);
        setCaretLineBackgroundColor(QColor(prefs().stringValue(PreferencesData::SrcColorCurrentLine, QVariant())));
    }
    // Without sensitivity a margin click only selects text and marginClicked is not emitted.
    setMarginSensitivity(SymbolMargin1, true);
    setMarginSensitivity(NumberMargin2, true);
    connect(this, &QsciScintilla::marginClicked, this, &SourceDocument::handleMarginClicked);
    connect(this, &QsciScintilla::linesChanged, this, &SourceDocument::resizeMargin);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SourceDocument::showContextMenu);
    resizeMargin();
    // The page is also the context object of the connection, so Qt drops the connection when the
    // page is destroyed and the captured pointer is not used afterwards. The cast is needed
    // because connect wants a QObject and the interface is looked up by its own type.
    if (auto* page = registeredInterface<EditorPageInterface>())
        connect(this, &SourceDocument::symbolHovered, dynamic_cast<QObject*>(page),
                [page](const QString& symbol, const QUrl& link, const QPoint& position) {
                    page->updateHelpSymbol(symbol, link, position);
                });
    if (auto* help = registeredInterface<HelpPageInterface>())
        connect(this, &SourceDocument::requestHideHelpPreview, dynamic_cast<QObject*>(help),
                [help] { help->hideHelpPreview(); });
}

void SourceDocument::resizeMargin()
{
    // A number margin that was switched to the symbol type shows no line numbers, so it is folded
    // away instead of measured.
    if (SendScintilla(SCI_GETMARGINTYPEN, NumberMargin2) == SC_MARGIN_SYMBOL) {
        setMarginWidth(NumberMargin2, 0);
        return;
    }
    // The width is that of the line count's digits plus one for padding: 150 lines give room for
    // four zeros.
    const QString digits(QString::number(lines()).size() + 1, QLatin1Char('0'));
    const QFont font = lexer() ? lexer()->font(0) : this->font();
    setMarginWidth(NumberMargin2, QFontMetrics(font).horizontalAdvance(digits));
}

void SourceDocument::handleMarginClicked(int margin, int line, Qt::KeyboardModifiers state)
{
    if (state & (Qt::ShiftModifier | Qt::ControlModifier))
        emit bookmarkRequested(margin, line);
    else
        emit breakpointRequested(margin, line);
}

// The margin width is measured from the font, so it is computed again after the new font is in
// place.
void SourceDocument::setEditorFont(const QFont& font)
{
    AbstractQsciScintilla::setEditorFont(font);
    setMarginsFont(font);
    resizeMargin();
}

bool SourceDocument::isAutocompleteManual()
{
    return prefs().boolValue(PreferencesData::SrcAutocompleteManual, QVariant(false));
}

QTextCodec* SourceDocument::textCodec() const { return const_cast<QTextCodec*>(d->format.codec); }

void SourceDocument::setTextCodec(QTextCodec* codec) { d->format.codec = codec; }

QString SourceDocument::fileName() const { return QFileInfo(d->path).fileName(); }

// Walks up the parents and compares the class name as text, so the window's type need not be known
// here. Null when the view is not inside such a window.
QWidget* SourceDocument::sourceWindow() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->inherits("SourceWindow")) return w;
    return nullptr;
}

// Makes file the document's path and brings the state that depends on it in line. openFile and
// writeFile call it after success, which is what clears the modified flag and records the disk
// time that checkReload compares with.
void SourceDocument::setFilePath(const QString& file)
{
    d->path = nativeFilePath(file);
    const QFileInfo info(d->path);
    // A relative path counts as new even if such a file exists, so save() asks for a name. A new
    // document keeps its earlier lastModified.
    d->isNew = info.isRelative() || !info.exists();
    if (!d->isNew) d->lastModified = info.lastModified();
    // The file is known in its present state again, so the next outside change may be asked about
    // once more.
    d->reloadAsked = false;
    emit changeWindowTitle(info.fileName() + QLatin1Char('*'));
    setModified(d->isNew);
    const Utils::FileName name(Utils::FileName::cleanPathExpandingHome(d->path));
    // Saving or reloading under the same cleaned path emits neither signal; writeFile emits
    // changed() itself for that reason.
    if (name != d->filePath) {
        const Utils::FileName old = d->filePath;
        d->filePath = name;
        emit filePathChanged(old, name);
        emit changed();
    }
}

void SourceDocument::newFile(QString filePath)
{
    // The counter moves on even when a name is taken, so the loop ends at the first free one. The
    // existence test is relative to the working directory.
    while (filePath.isEmpty()) {
        const QString name = tr("untitled%1.ovs").arg(untitledCounter.fetch_add(1));
        if (!QFile::exists(name)) filePath = name;
    }
    clear();
    setFilePath(filePath);
    setModified(false); // nothing typed yet: nothing to save
    emit changeWindowTitle(QFileInfo(d->path).fileName());
    emit requestFunctionRefresh();
}

// True when the read failed. A failed read (I/O error or memory exhaustion) changes neither the text nor
// the path; a first load that failed leaves the view read-only so that no save can write it over the file.
bool SourceDocument::openFile(QString* errorString, const QString& fileName, bool reload)
{
    if (fileName.isEmpty()) return true;
    QStringList chunks;
    // The read fills local copies, so a failure leaves the present format and sample as they were.
    // Only the codec used for decoding comes from the document.
    Utils::TextFileFormat format = d->format;
    QByteArray sample;
    const auto result =
        Utils::TextFileFormat::readFile(fileName, d->format.codec, &chunks, &format, errorString, &sample);
    if (result == Utils::TextFileFormat::ReadIoError || result == Utils::TextFileFormat::ReadOutOfMemory) {
        if (!reload) {
            d->readFailed = true;
            setReadOnly(true);
        }
        return true;
    }
    // Results other than the two failures above go on to show the text. The result and the sample
    // are kept so that a decoding error can still be known when saving.
    d->readResult = result;
    d->format = format;
    d->decodingErrorSample = sample;
    d->readFailed = false;
    // A reload replaces the text inside one undo action, so a single undo brings back the text
    // before it. On a first load undo collection is off, so that undo cannot step back to an empty
    // document. In both cases read-only must be lifted first, because Scintilla ignores changes to
    // a read-only document.
    if (reload) {
        beginUndoAction();
        setReadOnly(false);
        selectAll(true);
        removeSelectedText();
    } else {
        setReadOnly(false);
        setUndoCollection(false);
        beginUndoAction();
        clear();
    }
    for (const QString& chunk : chunks) {
        appendText(chunk);
        // Between chunks of a large file the window can repaint, but keyboard and mouse input
        // waits, so nothing is typed into a half-loaded text.
        if (chunks.size() > 1) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    cancelAutocomplete();
    endUndoAction();
    if (!reload) setUndoCollection(true);
    // This has to follow the insertion, which marked the document as modified; for a file on disk
    // setFilePath clears that flag.
    setFilePath(fileName);
    emit requestFunctionRefresh();
    return false;
}

// As append, but an undoable step (append empties the undo buffer).
void SourceDocument::appendText(const QString& text)
{
    // Scintilla expects the length in bytes of the editor's encoding, which differs from the
    // number of QString characters for non-ASCII text. The append leaves caret and selection where
    // they are.
    const QByteArray bytes = textAsBytes(text);
    SendScintilla(SCI_APPENDTEXT, bytes.size(), bytes.constData());
}

bool SourceDocument::loadFile(QString fileName)
{
    if (fileName.isEmpty()) return false;
    emit aboutToOpen(fileName);
    // openFile returns true on failure, so its result is turned round here and in reload.
    const bool failed = openFile(nullptr, fileName, false);
    if (!failed) emit openFinishedSuccessfully();
    return !failed;
}

// Replacing the text loses the caret and the scroll position, so both are saved and put back,
// after a failed read too. The caret goes first, because moving it can scroll the view.
// reloadFinished follows aboutToReload in either case.
bool SourceDocument::reload(QString* errorString)
{
    emit aboutToReload();
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    const bool success = !openFile(errorString, d->filePath.toString(), true);
    setCursorPosition(line, index);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    emit reloadFinished(success);
    return success;
}

bool SourceDocument::reloadWithCodec(QString* errorString, QTextCodec* codec)
{
    QTC_ASSERT(codec, return false);
    // Set before the reload because openFile decodes with the document's codec. It stays set if
    // the read fails.
    d->format.codec = codec;
    return reload(errorString);
}

// With no recorded time an existing file looks changed: the next checkReload asks unless it has
// already done so, and save() writes even unmodified text.
void SourceDocument::resetLastModified() { d->lastModified = QDateTime(); }

// Returns false only when the file has vanished and the user agrees to close it; the caller should
// then expect the window to go away. Declining a reload, or a reload that fails, still returns
// true.
bool SourceDocument::checkReload()
{
    if (d->path.isEmpty()) return true;
    if (d->reloadAsked || modificationTime(d->path) == d->lastModified) return true;
    // Set before the dialog opens, because its event loop can bring another check while the
    // question is still on screen. It remains set after a No, so the same change is not asked
    // about again.
    d->reloadAsked = true;
    const bool exists = QFile::exists(d->path);
    const QString text = exists ? "The file " + d->path +
                                      " has been changed outside of ORVEX. Would you like to reload from disk?"
                                : "The file " + d->path + " does not exist anymore. Would you like to close this file?";
    if (QMessageBox::question(this, orvexTitle(), text, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return true;
    if (exists) {
        reload(nullptr);
        return true;
    }
    emit requestDelete(sourceWindow());
    return false;
}

void SourceDocument::refreshFromDisk()
{
    if (!QFile::exists(d->path)) return;
    // Unmodified text is replaced without a question, since nothing of the user's is lost.
    // Modified text goes through checkReload, which asks only when the disk time differs.
    if (isModified())
        checkReload();
    else
        reload(nullptr);
}

// True means the caller may go on and drop the document. Choosing Save passes on the result of
// save(), so a cancelled file dialog or a failed write also holds the caller back.
bool SourceDocument::maybeSave()
{
    if (!isModified()) return true;
    QMessageBox box(QMessageBox::Warning, orvexTitle(),
                    tr("'%1' has been modified.\nDo you want to save your changes?").arg(nativeFilePath(d->path)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::NoButton);
    switch (box.exec()) {
    case QMessageBox::Save: return save();
    case QMessageBox::Cancel: return false;
    default: return true;
    }
}

// A new document is offered under its name in the dialogs' folder, a saved one where it is.
QString SourceDocument::askSaveName()
{
    const QString start = d->isNew || !QFileInfo(d->path).isAbsolute()
                              ? QDir(fileDialogFolder()).filePath(QFileInfo(d->path).fileName())
                              : d->path;
    const QString name = QFileDialog::getSaveFileName(this, tr("Save As"), start, QString::fromLatin1(SaveFilter));
    rememberFileDialogChoice(name);
    return name;
}

bool SourceDocument::save()
{
    if (d->readFailed) return false; // the view does not hold the file's text
    if (d->isNew || d->path.isEmpty()) {
        const QString name = askSaveName();
        return !name.isEmpty() && writeFile(nullptr, name);
    }
    // There is nothing to write when the text is unmodified and the disk time is the recorded one,
    // so false does not always mean a failure. If the file was changed or removed outside, even
    // unmodified text is written again.
    if (!isModified() && modificationTime(d->path) == d->lastModified) return false;
    return writeFile(nullptr, d->path);
}

bool SourceDocument::saveAs()
{
    if (d->readFailed) return false;
    const QString name = askSaveName();
    return !name.isEmpty() && writeFile(nullptr, name);
}

// Text shown with bytes that could not be decoded loses them when written back; the user decides.
bool SourceDocument::confirmLossySave()
{
    if (!hasDecodingError()) return true;
    const QString codec = d->format.codec ? QString::fromLatin1(d->format.codec->name()) : QString();
    const QString text = tr("The file %1 has bytes that could not be decoded as %2. Saving writes the text as "
                            "shown, and those bytes are lost. Save anyway?")
                             .arg(d->path, codec);
    // No is the default button, so pressing Enter by habit does not give up the bytes.
    return QMessageBox::question(this, orvexTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

// Writes the text to target, or to the present path when target is empty. Only a successful write
// changes path, disk time and modified flag, through setFilePath.
bool SourceDocument::writeFile(QString* errorString, const QString& target)
{
    if (!confirmLossySave()) return false;
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    // The final line break is added to the text in the editor, not just to the file, so both stay
    // equal. In an empty document the position is -1, for which Scintilla returns 0, so a single
    // line break is added and saved.
    if (SendScintilla(SCI_GETCHARAT, length() - 1) != '\n') appendText(QStringLiteral("\n"));
    const QString destination = target.isEmpty() ? d->filePath.toString() : target;
    // The fallback codec goes into a copy, so a document without a codec does not get one just by
    // being saved.
    Utils::TextFileFormat format = d->format;
    if (!format.codec) format.codec = prefs().textCodec();
    QString error;
    const bool ok = format.writeFile(destination, text(), &error);
    setCursorPosition(line, index);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    if (ok) {
        setFilePath(destination);
        emit changed();
    } else if (errorString) {
        *errorString = error;
    } else { // the file on disk is as it was and the tab stays modified: the user is told why
        QMessageBox::warning(this, orvexTitle(), error.isEmpty() ? tr("Cannot save %1").arg(nativeFilePath(destination)) : error);
    }
    return ok;
}

// A given suffix wins over that of the path: an empty suffix with the path a.SQL gives the key
// sql.
void SourceDocument::chooseLexer(const QString& suffix)
{
    const QString key = (!suffix.isEmpty() || d->path.isEmpty() ? suffix : QFileInfo(d->path).suffix()).toLower();
    QsciLexer* fresh = lexerForSuffix(key, this);
    if (QsciLexer* current = lexer()) {
        // The same language keeps the current lexer along with what was set up on it, and the
        // trial object is thrown away.
        if (fresh && qstrcmp(fresh->language(), current->language()) == 0) {
            delete fresh;
            return;
        }
        // The order matters: work on the old lexer's word lists is stopped first, then the editor
        // lets go of the lexer, and only then is it deleted. Otherwise either could still reach a
        // deleted object.
        cancelApiPreparation();
        setLexer(nullptr);
        delete current;
    }
    setLexer(fresh);
    if (fresh) emit customLexerAdded();
}

void SourceDocument::goToLineAndWord(int line, const QString& word)
{
    const QRegExp pattern("\\b" + word + "\\b", Qt::CaseInsensitive);
    const int at = pattern.indexIn(text(line - 1));
    setCursorPosition(line - 1, std::max(0, at));
}

void SourceDocument::addErrorMarker(const LineMarker& marker)
{
    QList<LineMarker>& list = d->runMarkers[marker.line];
    // Equality ignores column and length, so the same message reported twice on a line is marked
    // once. Without the check Scintilla would stack a second marker there.
    if (list.contains(marker)) return;
    markerAdd(marker.line, marker.marker);
    list.append(marker);
}

void SourceDocument::clearErrorMarkers()
{
    markerDeleteAll(MarkerRunError);
    markerDeleteAll(MarkerRunWarning);
    d->runMarkers.clear();
}

// Returning true ends the handling here; all other events, including those only observed such as
// FocusIn, continue to the base class.
bool SourceDocument::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        if (keyEvent(static_cast<QKeyEvent*>(e))) return true;
        break;
    case QEvent::FocusIn:
        // The word lists are asked for when the view gets the focus and its lexer has none yet, so
        // a document that is merely opened does not cause that work.
        if (lexer() && !qobject_cast<QsciAPIs*>(lexer()->apis())) updateApiEntries(QStringList());
        emit receivingFocus();
        break;
    case QEvent::ToolTip:
        if (toolTipEvent(static_cast<QHelpEvent*>(e))) return true;
        break;
    default:
        // The worker reports its end with a custom event, which is consumed only if
        // definitionScanEnded accepts it.
        if (e->type() == QEvent::Type(AbstractWorker::FinishedEvent) && definitionScanEnded()) return true;
        break;
    }
    return AbstractQsciScintilla::event(e);
}

// True when the key is consumed here.
bool SourceDocument::keyEvent(QKeyEvent* key)
{
    const bool control = key->modifiers() & Qt::ControlModifier;
    // The call tip is requested first, then the completion source from the preferences. A setting
    // other than 1, 2 or 3 leaves just the call tip.
    if (key->key() == Qt::Key_Space && control) {
        callTip();
        switch (prefs().intValue(PreferencesData::SrcAutocompleteSource, QVariant(0))) {
        case 1: autoCompleteFromAll(); break;
        case 2: autoCompleteFromDocument(); break;
        case 3: autoCompleteFromAPIs(); break;
        default: break;
        }
        return true;
    }
    // While a completion list is open, Escape belongs to the list. Otherwise it hides the find bar
    // of the nearest enclosing find window, and false is returned so that the base class still
    // sees the key.
    if (key->key() == Qt::Key_Escape && !SendScintilla(SCI_AUTOCACTIVE)) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* find = qobject_cast<OVFindWindow*>(w)) {
                find->hideFindAction();
                break;
            }
        return false;
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && control) {
        // The event object lives only for the duration of this dispatch, so a receiver has to use
        // it at once and must not keep the pointer.
        emit navbarEventCaught(key);
        return true;
    }
    return false;
}

bool SourceDocument::isOrvexLexer() const { return qobject_cast<QsciLexerORVEX*>(lexer()) != nullptr; }

int SourceDocument::charAt(int pos) { return int(SendScintilla(SCI_GETCHARAT, pos)); }

bool SourceDocument::isPreprocessorAt(int pos)
{
    const int style = int(SendScintilla(SCI_GETSTYLEAT, pos));
    return style == PreprocessorStyle || style == InactivePreprocessorStyle;
}

// The answer comes from styles Scintilla has already stored, so it is only as current as the last
// styling; statementAtCaret restyles the text before asking.
bool SourceDocument::commentStyleAt(int pos)
{
    return lexerIsCommentStyle(lexer(), int(SendScintilla(SCI_GETSTYLEAT, pos)));
}

bool SourceDocument::stringStyleAt(int pos)
{
    return lexerIsStringStyle(lexer(), int(SendScintilla(SCI_GETSTYLEAT, pos)));
}

// Finds the statement by walking from the caret to a boundary on either side. Semicolons and
// comments bound ordinary code, and a change into or out of preprocessor style does so too; a
// directive also ends at its line break. Without the ORVEX lexer only semicolons count. In an
// empty document last is -1, neither walk runs, and the result is empty text with position 0.
SourceDocument::CaretStatement SourceDocument::statementAtCaret()
{
    const bool styled = isOrvexLexer();
    if (styled) static_cast<QsciLexerORVEX*>(lexer())->styleText(0, length()); // the styles must be current
    const int last = length() - 1;
    const int i = std::min(currentPosition(), last);
    // The character before the caret decides whether a directive or ordinary code is wanted, so a
    // caret at the end of a directive still belongs to it.
    const bool base = styled && i > 0 && isPreprocessorAt(i - 1);
    const auto lineBreak = [this](int p) { return charAt(p) == '\r' || charAt(p) == '\n'; };
    int start = 0;
    for (int j = i - 1; j >= 0; --j) {
        // Characters in a string are passed over before the other tests, so a semicolon inside
        // quotes does not split the statement.
        if (styled && stringStyleAt(j)) continue;
        if (styled && (commentStyleAt(j) || isPreprocessorAt(j) != base || (base && lineBreak(j)))) {
            start = j + 1;
            break;
        }
        // A caret directly behind a semicolon belongs to the following statement: in "a;b;" with
        // the caret at 2, the walk stops at 1 and start becomes 2.
        if (charAt(j) == ';') {
            start = j + 1;
            break;
        }
    }
    int end = last;
    for (int j = i; j < last; ++j) {
        if (styled && stringStyleAt(j)) continue;
        if (styled && (commentStyleAt(j) || isPreprocessorAt(j) != base || (base && lineBreak(j)))) {
            end = j - 1;
            break;
        }
        if (charAt(j) == ';') {
            // A doubled semicolon is taken whole. In "x;;y" with the caret at 0, j stops at 1 and
            // end becomes 2, so the text is "x;;".
            end = j + 1 < last && charAt(j + 1) == ';' ? j + 1 : j;
            break;
        }
    }
    CaretStatement out;
    if (end >= start && last >= 0) {
        // Scintilla adds a terminating zero to the range, so the buffer needs one byte more than
        // the text: start 0 and end 2 are three characters in four bytes. The zero is cut off
        // again below.
        QByteArray bytes(end - start + 2, '\0');
        SendScintilla(SCI_GETTEXTRANGE, start, end + 1, bytes.data());
        bytes.truncate(end - start + 1);
        // simplified() turns line breaks and runs of blanks into single spaces, so a range of
        // blanks only becomes empty and runSelectedText does not execute it.
        out.text = (isUtf8() ? QString::fromUtf8(bytes) : prefs().toUnicode(bytes.constData())).simplified();
    }
    // Skips separators and comments behind the statement, so the caret lands on the next one and
    // repeated runs step through the text. For "x;;y" the search starts at 2 and stops at 3, on
    // the y.
    int next = std::max(0, end);
    while (next < last) {
        const QChar c(charAt(next));
        if (!(c.isPunct() || c.isSpace() || c.isSymbol() || (styled && commentStyleAt(next)))) break;
        ++next;
    }
    out.nextPosition = next;
    return out;
}

void SourceDocument::runSelectedText()
{
    const QString folder = d->path.isEmpty() ? QString() : QFileInfo(d->path).absolutePath();
    // Cut to 1023 bytes to leave room for the terminator. The folder is set before anything is
    // executed, so the run already finds the folder of this document.
    const QByteArray local = folder.toLocal8Bit().left(SourceFolderBufferSize - 1);
    if (WorkspaceHandle* ws = mainWorkspace()) ORVEX_SetSourceFolder(ws, local.constData());
    if (hasSelectedText()) {
        AbstractQsciScintilla::runSelectedText();
        return;
    }
    const CaretStatement statement = statementAtCaret();
    // A lone semicolon is not executed, but the caret still moves on below, so an empty statement
    // does not hold up stepping.
    if (!statement.text.isEmpty() && statement.text != QLatin1String(";"))
        CommandAction::instance()->execute(statement.text);
    SendScintilla(SCI_GOTOPOS, statement.nextPosition);
}
