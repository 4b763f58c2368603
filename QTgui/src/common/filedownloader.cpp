// The file downloader: a request with the caller's headers, our user agent and bounded, never
// less safe redirects; the body kept whatever the outcome; temporary files through the saver.
// Not the main window's news feed or the package manager's index reads.
#include "common/filedownloader.h"

#include <QJsonObject>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QTimer>

#include <atomic>

#include "common/guiutils.h"
#include "engine/orvexrelease.h"
#include "framework/utils/fileutils.h"

namespace {
std::atomic<SystemProxyPreference> systemProxyPreference{nullptr};
} // namespace

void setSystemProxyPreference(SystemProxyPreference preference) { systemProxyPreference.store(preference); }

FileDownloader::FileDownloader(const QUrl& url, const QHash<QByteArray, QByteArray>& rawHeaders)
    : m_url(url), m_rawHeaders(rawHeaders)
{
    connect(&m_manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
    const SystemProxyPreference preference = systemProxyPreference.load();
    if (preference && preference()) {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url, QNetworkProxyQuery::UrlRequest));
        if (!proxies.isEmpty())
            m_manager.setProxy(proxies.first());
    }
}

FileDownloader::~FileDownloader() = default;

QNetworkRequest FileDownloader::buildRequest() const
{
    QNetworkRequest request(m_url);
    for (auto it = m_rawHeaders.cbegin(); it != m_rawHeaders.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("ORVEX / %1").arg(ORVEX_RELEASE_MAJOR));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    return request;
}

void FileDownloader::get() { trackReply(m_manager.get(buildRequest())); }

void FileDownloader::post(const QVariantHash& body)
{
    const QJsonDocument document(QJsonObject::fromVariantHash(body));
    m_rawHeaders.insert("Content-Type", "application/json");
    trackReply(m_manager.post(buildRequest(), document.toJson(QJsonDocument::Compact)));
}

void FileDownloader::setLimits(qint64 maxBytes, int timeoutMs)
{
    m_maxBytes = maxBytes;
    m_timeoutMs = timeoutMs;
}

void FileDownloader::trackReply(QNetworkReply* reply)
{
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::downloadProgress);
    if (m_maxBytes > 0)
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (received > m_maxBytes || total > m_maxBytes)
                abort();
        });
    if (m_timeoutMs > 0)
        QTimer::singleShot(m_timeoutMs, this, &FileDownloader::abort);
}

void FileDownloader::abort()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->abort(); // reported as finished: the signals follow and the downloader goes
}

QJsonDocument FileDownloader::json(QJsonParseError* error) const { return QJsonDocument::fromJson(m_data, error); }

int FileDownloader::httpStatusCode() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void FileDownloader::fileDownloaded(QNetworkReply* reply)
{
    m_reply = reply; // stays readable until the event loop runs again
    m_error = reply->error();
    m_errorString = reply->errorString();
    m_data = reply->readAll();
    if (m_maxBytes > 0 && m_data.size() > m_maxBytes) { // all of it may have come before the abort
        m_data.clear();
        m_error = QNetworkReply::UnknownContentError;
        m_errorString = tr("The answer is larger than %1 bytes").arg(m_maxBytes);
    }
    reply->deleteLater();
    emit downloaded();
    emit finished();
    deleteLater();
}

QString FileDownloader::saveToTemporaryFile(const QString& fileTemplate)
{
    if (!m_tempFileName.isEmpty())
        return m_tempFileName;
    if (m_data.isEmpty())
        return QString();
    m_tempFileSaver = std::make_unique<Utils::TempFileSaver>(fileTemplate);
    const auto fail = [this](const char* text) {
        m_errorString = tr(text).arg(nativeDirPath(m_tempFileSaver->fileName()), m_tempFileSaver->errorString());
        return QString();
    };
    if (m_tempFileSaver->hasError())
        return fail(QT_TR_NOOP("Could not create temporary file in %1: %2"));
    m_tempFileName = m_tempFileSaver->fileName();
    if (!m_tempFileSaver->write(m_data))
        return fail(QT_TR_NOOP("Could not write to temporary file in %1: %2"));
    if (!m_tempFileSaver->finalize())
        return fail(QT_TR_NOOP("Could not close temporary file in %1: %2"));
    return m_tempFileName;
}
