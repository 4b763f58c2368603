// One HTTP(S) request of the desktop (a GET, or a POST of a JSON object) that hands back the body
// and deletes itself after its completion. The host's name is looked up first on a thread of its
// own that nothing waits for, so a slow name server never holds up the program's end. Not the
// callers' endpoints or what they do with the body.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSocketNotifier>
#include <QUrl>
#include <QVariantHash>

#include <functional>
#include <memory>
#include <string>

namespace Utils {
class TempFileSaver;
}

// Where the downloader reads OptUseSystemProxy; the preference store installs it. Without one, no
// system proxy is asked for.
using SystemProxyPreference = bool (*)();
void setSystemProxyPreference(SystemProxyPreference preference);

// Whether a host name resolves; called on the lookup's own thread. Tests install their own.
using HostLookup = bool (*)(const std::string& host);
HostLookup setHostLookup(HostLookup lookup); // the previous one; nullptr restores the system's

class FileDownloader : public QObject
{
    Q_OBJECT
public:
    // Redirects followed at most, and never from https to http.
    static constexpr int kMaxRedirects = 10;

    FileDownloader(const QUrl& url, const QHash<QByteArray, QByteArray>& rawHeaders = {});
    ~FileDownloader() override;

    // Aborts the request when the body grows past maxBytes or it takes longer than timeoutMs;
    // 0 leaves that bound off. Set before get or post.
    void setLimits(qint64 maxBytes, int timeoutMs);
    void get();
    void post(const QVariantHash& body);
    void abort();
    // Aborts every download still running (at the program's close).
    static void abortAll();

    QByteArray data() const { return m_data; }
    QJsonDocument json(QJsonParseError* error) const;
    QNetworkReply::NetworkError error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    // The reply's HTTP status, 0 without one; valid inside handlers of downloaded and finished.
    int httpStatusCode() const;
    // The body in a new temporary file (its name), or "" with the reason in errorString.
    QString saveToTemporaryFile(const QString& fileTemplate = QString());

signals:
    void downloaded();
    void finished();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private slots:
    void fileDownloaded(QNetworkReply* reply);

private:
    QNetworkRequest buildRequest() const;
    void send(bool post, const QByteArray& body);
    void afterLookup(const std::function<void()>& request);
    void trackReply(QNetworkReply* reply);
    void endWithoutReply(QNetworkReply::NetworkError error, const QString& text);

    QNetworkAccessManager m_manager;
    QUrl m_url;
    QHash<QByteArray, QByteArray> m_rawHeaders;
    QByteArray m_data;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    QString m_errorString;
    std::unique_ptr<Utils::TempFileSaver> m_tempFileSaver;
    QString m_tempFileName;
    QNetworkReply* m_reply = nullptr;
    QSocketNotifier* m_lookup = nullptr; // while the host's name is looked up
    qint64 m_maxBytes = 0;
    int m_timeoutMs = 0;
};
