// The LaTeX renderer of text boxes: a standalone document compiled without shell escape, then
// converted to SVG. Not run when either program is missing.
#include "scene/texengine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A formula that has not rendered by then is given up; the box shows nothing.
constexpr int RENDER_TIME_LIMIT_MS = 10000;
// Qt reads the picture's point sizes at 90 pixels to the inch; the scene draws at 96.
constexpr double PIXELS_PER_SVG_PIXEL = 96.0 / 90.0;

bool runTool(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(RENDER_TIME_LIMIT_MS)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TeXEngine& TeXEngine::instance() {
    static TeXEngine engine;
    return engine;
}

TeXEngine::TeXEngine()
    : latex_(QStandardPaths::findExecutable("latex")), dvisvgm_(QStandardPaths::findExecutable("dvisvgm")) {}

bool TeXEngine::available() const { return !latex_.isEmpty() && !dvisvgm_.isEmpty(); }

double TeXEngine::dpiRatio() const { return PIXELS_PER_SVG_PIXEL; }

QString TeXEngine::texDocument(const QString& tex, const QFont& font, const QColor& colour) {
    const int size = font.pointSize() > 0 ? font.pointSize() : 10;
    return QStringLiteral("\\documentclass[border=1pt]{standalone}\n\\usepackage{xcolor}\n\\begin{document}\n"
                          "\\fontsize{%1}{%2}\\selectfont\\color[RGB]{%3,%4,%5}\n%6\n\\end{document}\n")
        .arg(size).arg(int(size * 1.2)).arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(tex);
}

QByteArray TeXEngine::TeX2SVG(const QString& tex, const QFont& font, const QColor& colour) const {
    if (!available() || tex.trimmed().isEmpty()) return {};
    QTemporaryDir dir; // private (mode 0700) and removed with its files
    if (!dir.isValid()) return {};
    QFile source(dir.filePath("formula.tex"));
    if (!source.open(QIODevice::WriteOnly)) return {};
    source.write(texDocument(tex, font, colour).toUtf8());
    source.close();
    if (!runTool(latex_, {"-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape", "formula.tex"}, dir.path()))
        return {};
    if (!runTool(dvisvgm_, {"--no-fonts", "--exact", "-o", "formula.svg", "formula.dvi"}, dir.path())) return {};
    QFile svg(dir.filePath("formula.svg"));
    return svg.open(QIODevice::ReadOnly) ? svg.readAll() : QByteArray();
}
