// Error reports as HTML blocks: the header table with its icon, the number and the message, the
// location links, the traceback's source line. Not the page's pending text (orvexpage.cpp).
#include "pages/errorhtml.h"

#include "engine/orvex.h"
#include "common/guiutils.h"
#include "preferences/preferencesdata.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <cstring>

namespace {

const char* const TABLE_OPEN = "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" style=\"margin-bottom:10px;\"><tr>"
                               "<td width=\"24\" style=\"padding: 12px 12px 6px 12px; background-color:#eee; "
                               "border:1px solid #ccc; text-align:center; vertical-align:middle; white-space:nowrap;\">";
const char* const ERROR_ICON = "<img src=\"qrc:/images/statuserror.png\" style=\"vertical-align:middle;\"/>";
const char* const WARNING_ICON = "<img src=\"qrc:/images/statuswarning.png\" style=\"vertical-align:middle;\"/>";
const char* const TEXT_CELL = "</td><td style=\"padding: 12px 12px 6px 12px; background-color:#fff; "
                              "border:1px solid #ccc; border-left:0; vertical-align:middle;\">";
const char* const TABLE_CLOSE = "</td></tr></table>";
const char* const LINK_OPEN = "<a style=\"cursor: pointer;\" href=\"";

const char* const URL_PATTERN =
    "(?i)\\b((?:[a-z][\\w-]+:(?:\\/{1,3}|[a-z0-9%])|www\\d{0,3}[.]|[a-z0-9.\\-]+[.][a-z]{2,4}\\/)"
    "(?:[^\\s()<>]+|\\(([^\\s()<>]+|(\\([^\\s()<>]+\\)))*\\))+(?:\\(([^\\s()<>]+|(\\([^\\s()<>]+\\)))*\\)|"
    "[^\\s`!()\\[\\]{};:'\\\".,<>?\u00ab\u00bb\u201c\u201d\u2018\u2019]))";

template <size_t N>
QString recordText(const char (&field)[N])
{
    const QByteArray bytes(field, int(strnlen(field, N)));
    return PreferencesData::instance().toUnicode(bytes.constData());
}

QString escaped(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")); }

QString repeated(const char* text, int times) { return QString::fromLatin1(text).repeated(times); }

// The trimmed source line, as HTML; empty when the file or the line is missing.
QString sourceLineHtml(const QString& file, int line)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&in);
    for (int i = 1; i < line && !stream.atEnd(); ++i)
        stream.readLine();
    return errorTextToHtml(stream.readLine().trimmed(), true);
}

QString headerHtml(const formatted_error& report, QString& message)
{
    message = errorTextToHtml(recordText(report.message), true);
    const QString detail = errorTextToHtml(recordText(report.detail), true);
    // A detail that goes on with the message (": plotsave : 2nd input : ...") stands as it is; a name
    // or a path is quoted.
    const bool continues = recordText(report.detail).trimmed().startsWith(QLatin1Char(':'));
    if (!detail.isEmpty())
        message += QLatin1String("&nbsp;") + (continues ? detail : QLatin1Char('\'') + detail + QLatin1Char('\'')).trimmed();
    QString html;
    if (report.kind == ERR_KIND_ERROR || report.kind == ERR_KIND_INFO)
        html = QLatin1String(TABLE_OPEN) + QLatin1String(report.kind == ERR_KIND_ERROR ? ERROR_ICON : WARNING_ICON)
            + QLatin1String(TEXT_CELL);
    if (report.errnum > 0)
        html += QString::asprintf("<b>V%04d</b>&nbsp;:", int(report.errnum)) + QLatin1String("&nbsp;");
    if (!message.isEmpty() && report.kind == ERR_KIND_CONTINUATION)
        message = QLatin1String("<h4>") + message + QLatin1String("</h4>");
    return html + message;
}

QString tracebackHtml(const formatted_error& report, const QString& path, const QString& url, int line)
{
    const QString file = recordText(report.name);
    QString html = repeated("&nbsp;", 4) + QLatin1String("File ") + escaped(QFileInfo(path).fileName());
    if (QFileInfo::exists(file) && line > 0) {
        const QString where = QString::number(line);
        html += QLatin1String(", ") + QLatin1String(LINK_OPEN) + url + QLatin1Char('#') + where
            + QLatin1String("\">line ") + where + QLatin1String("</a>, in <code>")
            + errorTextToHtml(recordText(report.message), false).trimmed() + QLatin1String("</code>");
        const QString source = sourceLineHtml(file, line);
        if (!source.isEmpty())
            html += QLatin1String("<br/>") + repeated("&nbsp;", 8) + QLatin1String("<code>") + source
                + QLatin1String("</code>");
    }
    return html + QLatin1String("<br/>");
}

QString locationHtml(const formatted_error& report, const QString& message, ErrorLineMarker& marker)
{
    const QString path = nativeFilePath(recordText(report.name));
    const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    const int line = report.line;
    if (report.kind == ERR_KIND_TRACEBACK)
        return tracebackHtml(report, path, url, line);
    const QString name = escaped(QFileInfo(path).fileName());
    if (line < 1)
        return QLatin1String(" [") + QLatin1String(LINK_OPEN) + url + QLatin1String("#0\"><i>") + name
            + QLatin1String("</i></a>]");
    marker = {true, path, QLatin1String("<html>") + message, line - 1, report.kind};
    const QString where = QString::number(line);
    return QLatin1String(" [<i>") + name + QLatin1String("</i>, ") + QLatin1String(LINK_OPEN) + url
        + QLatin1Char('#') + where + QLatin1String("\">line ") + where + QLatin1String("</a>]");
}

} // namespace

QString errorTextToHtml(const QString& text, bool nonBreakingBlanks)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    static const QRegularExpression url(QString::fromUtf8(URL_PATTERN), QRegularExpression::CaseInsensitiveOption);
    QString html = escaped(text.trimmed());
    html.replace(lineBreak, QStringLiteral("<br/>"));
    if (nonBreakingBlanks)
        html.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return html.replace(url, QStringLiteral("<a href=\"\\1\">\\1</a>"));
}

ErrorBlock errorBlockHtml(const formatted_error& report)
{
    ErrorBlock block;
    const bool hasMessage = report.message[0] != '\0';
    const bool boxed = hasMessage && (report.kind == ERR_KIND_ERROR || report.kind == ERR_KIND_INFO);
    QString message;
    if (hasMessage && report.kind != ERR_KIND_TRACEBACK)
        block.html = headerHtml(report, message);
    const bool continuation = report.kind == ERR_KIND_CONTINUATION;
    if (report.name[0] != '\0' && !continuation)
        block.html += locationHtml(report, message, block.marker);
    if (boxed)
        block.html += QLatin1String(TABLE_CLOSE) + QLatin1String(report.errnum > 0 ? "<hr>" : "<br/>");
    else if (report.errnum > 0)
        block.html += QLatin1String("<hr>");
    if (report.kind == ERR_KIND_NOTE)
        block.html.prepend(QLatin1String("<br/>"));
    return block;
}
