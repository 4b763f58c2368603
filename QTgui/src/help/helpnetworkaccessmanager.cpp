// Help URLs to collection data, MathJax to resources, anything else to an empty page.
// Not the page loading (helpviewer.cpp).
#include "help/helpnetworkaccessmanager.h"

#include <QDir>
#include <QHelpEngineCore>
#include <QTimer>

namespace {

struct SuffixType {
    const char* ending;
    const char* type;
};

// Tried in this order; the first ending that matches wins.
const SuffixType SUFFIX_TYPES[] = {
    {".svg", "image/svg+xml"},
    {".svgz", "image/svg+xml"},
    {".css", "text/css"},
    {".js", "text/javascript"},
    {".woff", "application/font-woff"},
    {".woff2", "application/font-woff2"},
    {".eot", "application/vnd.ms-fontobject"},
    {".ttf", "application/font-sfnt"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".png", "image/png"},
};

constexpr int RESOURCE_SECTION = 4; // "", "", namespace, first folder, then the resource path

const QString MATHJAX_FOLDER = QStringLiteral("MathJax");

bool isHelpScheme(const QString& scheme)
{
    return scheme == QLatin1String("qthelp") || scheme == QLatin1String("about");
}

} // namespace

QString helpContentType(const QString& urlText)
{
    // The query is part of the text, so "a.css?v=1" matches no ending and is served as
    // "text/html".
    for (const SuffixType& entry : SUFFIX_TYPES)
        if (urlText.endsWith(QLatin1String(entry.ending)))
            return QString::fromLatin1(entry.type);
    return QStringLiteral("text/html");
}

QString helpResourcePath(const QString& urlText, const QString& scheme)
{
    return urlText.mid(scheme.size() + 1).section(QLatin1Char('/'), RESOURCE_SECTION);
}

QString helpMathJaxResourceUrl(const QString& resourcePath)
{
    if (!resourcePath.startsWith(MATHJAX_FOLDER))
        return {};
    const int queryAt = resourcePath.indexOf(QLatin1Char('?'));
    // Without a "?" queryAt is -1, and left(-1) returns the whole text.
    const QString path = resourcePath.left(queryAt);
    const QString cleaned = QDir::cleanPath(path);
    // The first test on the raw path is not enough: "MathJax/../a.js" passes it but cleans to
    // "a.js", which is refused here.
    if (!cleaned.startsWith(MATHJAX_FOLDER) || cleaned.split(QLatin1Char('/')).contains(QLatin1String("..")))
        return {};
    return QStringLiteral("qrc:///") + cleaned + (queryAt < 0 ? QString() : resourcePath.mid(queryAt));
}

// The three signals are queued rather than emitted, because nobody can connect to the reply before
// the constructor returns.
HelpNetworkReply::HelpNetworkReply(const QNetworkRequest& request, const QByteArray& body, const QString& contentType)
    : data(body), length(body.size())
{
    setRequest(request);
    setUrl(request.url());
    setOpenMode(QIODevice::ReadOnly);
    setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    setRawHeader("Content-Length", QByteArray::number(length));
    QTimer::singleShot(0, this, [this] { emit metaDataChanged(); });
    QTimer::singleShot(0, this, [this] { emit readyRead(); });
    queueFinished(); // the web engine waits for it even when it has not read, and an empty body is never read
}

void HelpNetworkReply::queueFinished()
{
    // The constructor sets the flag, so a read that later empties the data adds no second
    // finished().
    if (finishQueued)
        return;
    finishQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Set before the signal, so that a slot asking isFinished() gets true.
        setFinished(true);
        emit finished();
    });
}

// The base class counts bytes already moved into the device's own buffer, which are no longer in
// data.
qint64 HelpNetworkReply::bytesAvailable() const { return data.size() + QNetworkReply::bytesAvailable(); }

// Five bytes read with a maximum of 3 come out as 3, then 2, then 0.
qint64 HelpNetworkReply::readData(char* buffer, qint64 maximum)
{
    const qint64 count = qMin(qint64(data.size()), maximum);
    memcpy(buffer, data.constData(), size_t(count));
    data.remove(0, int(count));
    if (data.isEmpty())
        queueFinished();
    return count;
}

// The engine is borrowed and may be null, in which case help pages come out empty.
HelpNetworkAccessManager::HelpNetworkAccessManager(QHelpEngineCore* engine, QObject* parent)
    : QNetworkAccessManager(parent), helpEngine(engine)
{
}

QNetworkReply* HelpNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                       QIODevice* outgoingData)
{
    const QUrl url = request.url();
    const QString scheme = url.scheme();
    // A foreign URL still gets a reply that finishes normally, so a page that refers to one does
    // not wait for it.
    if (!isHelpScheme(scheme))
        return new HelpNetworkReply(request, QByteArray(), QStringLiteral("text/html"));
    const QString text = url.toString();
    // Must come before the collection lookup, which would otherwise answer for the MathJax scripts
    // too.
    const QString resource = helpMathJaxResourceUrl(helpResourcePath(text, scheme));
    if (!resource.isEmpty())
        return QNetworkAccessManager::createRequest(operation, QNetworkRequest(QUrl(resource)), outgoingData);
    const QByteArray body = helpEngine ? helpEngine->fileData(url) : QByteArray();
    return new HelpNetworkReply(request, body, helpContentType(text));
}
