// Small process-wide services of the pages: path normalisation, the main workspace, the system font,
// the parent of message boxes, the innermost index behind item-model proxies.
// Not file access: the path functions only look whether a path exists.
#pragma once

#include "engine/orvex.h" // WorkspaceHandle

#include <QFileInfo>
#include <QFont>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QItemSelection;
class QModelIndex;
class QWidget;

// The absolute path when the file or folder exists, else the path as given; cleaned, native separators.
// A "\" in the given path is read as a separator, but in the home or current folder it begins with.
QString nativeFilePath(const QString& path);
QString nativeFilePath(const QFileInfo& info);

// The same for the folder part: the folder that contains the path.
QString nativeDirPath(const QString& path);
QString nativeDirPath(const QFileInfo& info);

// A ';'-separated path list as the interpreter reads one: an entry holding ';' (a folder below a
// home named so) is quoted. The split keeps empty entries.
QString joinPathList(const QStringList& entries);
QStringList splitPathList(const QString& list);

// The workspace the command window runs in; null until the interpreter has started.
WorkspaceHandle* mainWorkspace();
void setMainWorkspace(WorkspaceHandle* workspace);

// The platform's general font.
QFont generalSystemFont();

// The codec name of an encoding chooser's label: the text before the first " / ", without a leading "[tag]"
// and the character after it.
QString codecNameFromLabel(const QString& label);

// The folder of the files of runs (logs, viewer sockets, scratch files) with a trailing '/': the
// user's own folder in the temporary folder, else the temporary folder itself.
QString runFilesFolder();

// "ORVEX 25": the title of the desktop's message boxes.
QString orvexTitle();

// A run that nobody watches (a batch run, an offscreen window): what would wait on a message box
// is said on standard error instead. Set once at start, before the window is built.
bool unattendedRun();
void setUnattendedRun(bool unattended);

// The parent of a dialog or message box that has no window of its own at hand: the modal dialog
// shown now, else the main window when it is shown, else the active window; so that the box
// stays above what opened it.
QWidget* dialogParent();

// The font named by the style of its face (upright, italic or oblique, of its weight), so that a font
// dialog preselects that style; a family that is not installed is named by the face drawn in its
// place. A font that names its style as given.
QFont fontWithFaceStyle(const QFont& font);

// The folder a file dialog of the pages starts in: the folder of the last file chosen in one of them,
// before any choice the working folder.
QString fileDialogFolder();
// Notes the folder of a file chosen in a file dialog; an empty name (a cancelled dialog) changes nothing.
void rememberFileDialogChoice(const QString& file);

// The index of the model at the bottom of a chain of proxy models that index belongs to; index itself
// when its model is no proxy.
QModelIndex innermostSourceIndex(const QModelIndex& index);
// The index of model, the top of a chain of proxy models, that shows source (an index of a model in
// the chain); invalid when a proxy leaves it out.
QModelIndex indexThroughProxies(const QAbstractItemModel* model, const QModelIndex& source);
// A selection of model, the top of a chain of proxy models, as the cells of the model at its bottom;
// and such a selection of the bottom model as model shows it (cells it leaves out are dropped).
QItemSelection innermostSourceSelection(const QAbstractItemModel* model, const QItemSelection& selection);
QItemSelection selectionThroughProxies(const QAbstractItemModel* model, const QItemSelection& source);
