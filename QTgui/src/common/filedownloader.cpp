// The file downloader: the host's name looked up apart, then a request with the caller's headers,
// our user agent and bounded, never less safe redirects; the body kept whatever the outcome;
// temporary files through the saver. Not the main window's news feed or the package manager's
// index reads.
#include "common/filedownloader.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <thread>

#include <netdb.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "common/guiutils.h"
#include "engine/orvexrelease.h"
#include "framework/utils/fileutils.h"

namespace {
std::atomic<SystemProxyPreference> systemProxyPreference{nullptr};

bool systemHostLookup(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0;
    if (found)
        freeaddrinfo(found);
    return ok;
}

std::atomic<HostLookup> hostLookup{&systemHostLookup};

// What a lookup thread shares with its downloader: the answer and the event it signals. The thread
// owns it with the downloader, so a thread still in the name server's wait when the downloader or
// the program goes touches only this.
struct LookupState {
    int event = -1;
    std::atomic<bool> found{false};
    ~LookupState()
    {
        if (event >= 0)
            ::close(event);
    }
};

// The downloads not yet finished; main thread only.
QList<FileDownloader*>& liveDownloads()
{
    static QList<FileDownloader*> live;
    return live;
}
} // namespace

void setSystemProxyPreference(SystemProxyPreference preference) { systemProxyPreference.store(preference); }

HostLookup setHostLookup(HostLookup lookup) { return hostLookup.exchange(lookup ? lookup : &systemHostLookup); }

FileDownloader::FileDownloader(const QUrl& url, const QHash<QByteArray, QByteArray>& rawHeaders)
    : m_url(url), m_rawHeaders(rawHeaders)
{
    liveDownloads().append(this);
    connect(&m_manager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
    const SystemProxyPreference preference = systemProxyPreference.load();
    if (preference && preference()) {
        const QList<QNetworkProxy> proxies =
            QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url, QNetworkProxyQuery::UrlRequest));
        if (!proxies.isEmpty())
            m_manager.setProxy(proxies.first());
    }
}

FileDownloader::~FileDownloader() { liveDownloads().removeOne(this); }

void FileDownloader::abortAll()
{
    for (FileDownloader* download : QList<FileDownloader*>(liveDownloads()))
        download->abort();
}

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

void FileDownloader::get()
{
    afterLookup([this] { trackReply(m_manager.get(buildRequest())); });
}

void FileDownloader::post(const QVariantHash& body)
{
    const QByteArray document = QJsonDocument(QJsonObject::fromVariantHash(body)).toJson(QJsonDocument::Compact);
    m_rawHeaders.insert("Content-Type", "application/json");
    afterLookup([this, document] { trackReply(m_manager.post(buildRequest(), document)); });
}

// The network library waits at the program's end for every name lookup it started, and a lookup
// cannot be cancelled: the request goes out once the name (of the host, or of the proxy) is known
// to resolve, looked up here on a detached thread. An address needs no lookup.
void FileDownloader::afterLookup(const std::function<void()>& request)
{
    if (m_timeoutMs > 0)
        QTimer::singleShot(m_timeoutMs, this, &FileDownloader::abort);
    const QNetworkProxy proxy = m_manager.proxy();
    const bool proxied = proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy;
    const QString host = proxied ? proxy.hostName() : m_url.host();
    auto state = std::make_shared<LookupState>();
    if (host.isEmpty() || !QHostAddress(host).isNull()
        || (state->event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
        request();
        return;
    }
    m_lookup = new QSocketNotifier(state->event, QSocketNotifier::Read, this);
    connect(m_lookup, &QSocketNotifier::activated, this, [this, state, request, host] {
        m_lookup->setEnabled(false);
        m_lookup->deleteLater();
        m_lookup = nullptr;
        if (state->found.load())
            request();
        else
            endWithoutReply(QNetworkReply::HostNotFoundError, tr("Host %1 not found").arg(host));
    });
    std::thread([state, name = host.toStdString(), lookup = hostLookup.load()] {
        state->found.store(lookup(name));
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(state->event, &one, sizeof one);
    }).detach();
}

void FileDownloader::endWithoutReply(QNetworkReply::NetworkError error, const QString& text)
{
    liveDownloads().removeOne(this);
    m_error = error;
    m_errorString = text;
    emit downloaded();
    emit finished();
    deleteLater();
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
}

void FileDownloader::abort()
{
    if (m_lookup) { // the name is still being looked up: no request went out
        m_lookup->setEnabled(false);
        m_lookup->deleteLater();
        m_lookup = nullptr;
        endWithoutReply(QNetworkReply::OperationCanceledError, tr("Operation canceled"));
        return;
    }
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
    liveDownloads().removeOne(this);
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
