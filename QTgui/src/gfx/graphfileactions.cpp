// Export, save, open and print of the current tab's graph container: which file, the user's
// choice, the format and version checks, and the messages. Not the writing (plotcore).
#include "gfx/graphfileactions.h"

#include "common/guiutils.h"
#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "io/graphjson.h"
#include "windows/gfx3dwindow.h"
#include "windows/gfxwindow2d.h"

#include "guigraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMap>
#include <QRegExp>
#include <QTextStream>

#include <utility>

namespace {

const QString PLOT_SUFFIX = QStringLiteral("plot");
const char* const GRAPH_FILTER = "ORVEX Graph (*.plot)";

QString tr(const char* text) { return QCoreApplication::translate("GfxPage", text); }

QString formatDescription(const QString& extension) {
    static const QMap<QString, QString> descriptions = {
        {"bmp", "Windows Bitmap"},
        {"ico", "Windows Icon"},
        {"jpg", "Joint Photographic Experts Group"},
        {"jpeg", "Joint Photographic Experts Group"},
        {"png", "Portable Network Graphics"},
        {"ppm", "Portable Pixmap"},
        {"tif", "Tagged Image File Format"},
        {"tiff", "Tagged Image File Format"},
        {"xbm", "X11 Bitmap"},
        {"xpm", "X11 Pixmap"},
        {"pdf", "Portable Document Format"},
        {"svg", "Scalable Vector Graphics"},
        {"ps", "PostScript"},
        {"eps", "Encapsulated PostScript"},
        {"eps_gz", "Compressed Encapsulated PostScript"},
        {"ps_gz", "Compressed PostScript"},
    };
    return descriptions.value(extension.toLower());
}

bool bothNonZero(double width, double height) {
    return !qFuzzyCompare(width + 1, 1.0) && !qFuzzyCompare(height + 1, 1.0);
}

// The extension of the chosen filter's first pattern, or empty when the filter has none.
QString filterExtension(const QString& filter) {
    QRegExp pattern(QStringLiteral("(.*)\\((.*)\\)"));
    if (!pattern.exactMatch(filter)) return QString();
    QString first = pattern.cap(2).split(' ', Qt::SkipEmptyParts).value(0);
    return first.startsWith("*.") ? first.mid(2) : QString();
}

} // namespace

GraphFileActions::GraphFileActions(Page page, GfxPrompts prompts) : page_(std::move(page)), prompts_(std::move(prompts)) {}

GraphicsContainer* GraphFileActions::activeContainer() const {
    return qobject_cast<GraphicsContainer*>(page_.activeWidget ? page_.activeWidget() : nullptr);
}

void GraphFileActions::critical(const QString& text) const { prompts_.critical(page_.window(), text); }

void GraphFileActions::warning(const QString& text) const { prompts_.warning(page_.window(), text); }

QStringList GraphFileActions::exportFormats(bool is3D) {
    QStringList formats = GfxWindow2D::getExportFormatList();
    if (is3D) formats.removeOne(QStringLiteral("svg"));
    return formats;
}

QStringList GraphFileActions::exportFilters(bool is3D) {
    QMap<QString, QString> groups; // description to its patterns, in description order
    for (const QString& f : exportFormats(is3D)) {
        QString& patterns = groups[formatDescription(f)];
        if (!patterns.isEmpty()) patterns += ' ';
        patterns += "*." + f.toLower();
    }
    QStringList filters = {QStringLiteral("Portable Network Graphics (*.png)")};
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString filter = QStringLiteral("%1 (%2)").arg(it.key().isEmpty() ? tr("Other") : it.key(), it.value());
        if (filter != filters.first()) filters << filter;
    }
    return filters;
}

QString GraphFileActions::exportFileName(bool is3D) {
    const QStringList filters = exportFilters(is3D);
    QString selected = filters.first();
    QString name = prompts_.saveFileName(page_.window(), tr("Save As"), fileDialogFolder(), filters.join(";;"), &selected);
    if (name.isEmpty()) return QString();
    const int dot = name.lastIndexOf('.');
    QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    if (dot < 0) {
        extension = filterExtension(selected);
        if (extension.isEmpty()) {
            critical(tr("No extension provided and could not determine extension from selected filter."));
            return QString();
        }
        name += '.' + extension;
    }
    if (!exportFormats(is3D).contains(extension, Qt::CaseInsensitive)) {
        critical(tr("Export format not supported."));
        return QString();
    }
    return nativeFilePath(name);
}

void GraphFileActions::exportActiveGraph(const QString& fileName, double width, double height, int unit, int dpi) {
    GraphicsContainer* container = activeContainer();
    if (!container || container->isEmpty()) {
        if (bothNonZero(width, height)) critical(tr("No active graph to export"));
        return;
    }
    if (container->is3D() && fileName.isEmpty() && container->exportDialog()->exec(false) == 0) return;
    QString name = fileName.isEmpty() ? QString() : nativeFilePath(fileName);
    if (name.isEmpty()) {
        name = exportFileName(container->is3D());
        if (name.isEmpty()) return;
    } else if (!name.contains(QDir::separator())) {
        name = QDir::currentPath() + QDir::separator() + name;
    }
    const QString error = container->saveToFile(name, width, height, unit, dpi);
    if (!error.isEmpty()) warning(error);
}

int GraphFileActions::saveActiveGraphForProgram(const QString& fileName, double width, double height, int unit,
                                                int dpi, QString* reason) {
    GraphicsContainer* container = activeContainer();
    if (!container || container->isEmpty()) return GUI_NO_GRAPH;
    QString name = nativeFilePath(fileName);
    if (!exportFormats(container->is3D()).contains(QFileInfo(name).suffix(), Qt::CaseInsensitive)
        && QFileInfo(name).suffix().compare(PLOT_SUFFIX, Qt::CaseInsensitive) != 0)
        return GUI_BAD_EXPORT_TYPE;
    if (!name.contains(QDir::separator())) name = QDir::currentPath() + QDir::separator() + name;
    const QString error = container->saveToFile(name, width, height, unit, dpi);
    if (error.isEmpty()) return 0;
    if (reason) *reason = error;
    return GUI_SAVE_FAILED;
}

void GraphFileActions::saveActiveGraphFile() {
    GraphicsContainer* container = activeContainer();
    if (!container || container->isEmpty()) {
        critical(tr("No active graph to save"));
        return;
    }
    QString selected;
    QString name = prompts_.saveFileName(page_.window(), tr("Save Graph"), fileDialogFolder(), tr(GRAPH_FILTER), &selected);
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty()) name += '.' + PLOT_SUFFIX;
    const QString error = container->saveToPlot(nativeFilePath(name));
    if (!error.isEmpty()) warning(error);
}

GraphicsContainer* GraphFileActions::loadGraphFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists()) return nullptr;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        warning(tr("Cannot read file %1:\n%2.").arg(fileName, file.errorString()));
        return nullptr;
    }
    // a file that is not JSON (NaN is no JSON number) says where, not that it is old
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError) {
        critical(tr("Plot file %1 cannot be read: %2 at character %3.").arg(fileName, error.errorString()).arg(error.offset));
        return nullptr;
    }
    if (!document.isObject()) {
        critical(tr("Plot file %1 cannot be read: it holds no graph record.").arg(fileName));
        return nullptr;
    }
    return loadGraphJson(document.object());
}

void GraphFileActions::loadGraphFromFile(const QString& fileName) {
    const QStringList names = fileName.isEmpty()
                                  ? prompts_.openFileNames(page_.window(), tr("Load ORVEX Graph"), fileDialogFolder(), tr(GRAPH_FILTER))
                                  : QStringList{fileName};
    GraphicsContainer* last = nullptr;
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        if (GraphicsContainer* c = loadGraphFile(name)) last = c;
    }
    if (last && last->is3D() && last->surface() && page_.showSurfaceSettings) page_.showSurfaceSettings(last->surface());
}

GraphicsContainer* GraphFileActions::loadGraphJson(const QJsonObject& object) {
    if (!object.contains(QStringLiteral("version"))) {
        critical(tr("Plot file is too old to be opened with this version of ORVEX"));
        return nullptr;
    }
    const int version = object.value(QStringLiteral("version")).toInt(0);
    if (version <= 0) {
        critical(tr("Version of plot file is not supported by this version of ORVEX"));
        return nullptr;
    }
    if (version > GRAPH_FILE_VERSION)
        warning(tr("This plot file comes from a newer version of ORVEX; settings that this version does not know are "
                   "left out."));
    GraphicsContainer* container = page_.newContainer();
    container->readJson(object);
    if (page_.activateMode) page_.activateMode();
    return container;
}

bool GraphFileActions::genericPrint() {
    GraphicsContainer* container = activeContainer();
    if (!container || container->isEmpty()) {
        critical(tr("No active graph to export"));
        return false;
    }
    container->print();
    return true;
}
