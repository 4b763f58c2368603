// The file downloader against an HTTP server inside the test: the request it sends, redirects,
// the proxy preference, temporary files, abort, and the host's name looked up before the request.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "common/filedownloader.h"
#include "cannedserver.h"

namespace {

// The blank line after Content-Length: 0 completes the reply, so the client can go on to the
// Location without waiting for a body.
QByteArray redirect(int code, const QString& to)
{
    return "HTTP/1.1 " + QByteArray::number(code) + " Moved\r\nLocation: " + to.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
}

// Signals are counted rather than flagged, so one that is emitted twice shows up as 2. The other
// values are copied out of the downloader while it still exists, because it may be gone by the
// time a test looks at them.
struct Outcome {
    int downloaded = 0, finished = 0;
    QByteArray data;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QString temp, temp2;
    bool deleted = false;
};

// Runs one downloader to its end; start sends the request, inFinished runs inside the handler.
Outcome runDownload(FileDownloader* d, const std::function<void(FileDownloader*)>& start,
                    const std::function<void(FileDownloader*, Outcome&)>& inFinished = {})
{
    Outcome o;
    QEventLoop loop;
    // The QPointer turns null when the downloader is destroyed. After the loop it can still be
    // asked whether that happened, while d itself may dangle by then.
    QPointer<FileDownloader> alive(d);
    QObject::connect(d, &FileDownloader::downloaded, [&] { ++o.downloaded; });
    // Everything needed from d is read here, inside its own signal. inFinished runs last, so it
    // sees the filled Outcome and can add to it.
    QObject::connect(d, &FileDownloader::finished, [&, d] {
        ++o.finished;
        o.data = d->data();
        o.error = d->error();
        o.status = d->httpStatusCode();
        if (inFinished)
            inFinished(d, o);
    });
    // The loop ends with the destruction of the downloader, not with finished. A second finished
    // emitted before the deletion would therefore still be counted.
    QObject::connect(d, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The loop is the receiver, so the timer cannot fire into it after this function has returned.
    // If the guard does end the wait, alive is not null and deleted stays false.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard, never reached when it works
    // The start comes after all connections, so signals emitted directly from within it are
    // counted too.
    start(d);
    loop.exec();
    o.deleted = alive.isNull();
    return o;
}

// The preference lambda captures nothing and reads this variable each time it is called, so the
// test can switch the preference between downloads without installing another function.
bool proxyOn = false;

TEST(FileDownloader, PostSendsJsonWithOurAgent)
{
    CannedServer server;
    server.replies["/api"] = ok("{\"ok\":1}");
    // The empty argument to post is expected on the wire as an empty JSON object, which the check
    // on the request's end confirms.
    const Outcome o = runDownload(new FileDownloader(QUrl(server.url("/api")), {{"X-Extra", "7"}}),
                                  [](FileDownloader* d) { d->post({}); });
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray request = server.requests[0];
    EXPECT_TRUE(request.startsWith("POST /api HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("Content-Type: application/json\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("User-Agent: ORVEX / 25\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("X-Extra: 7\r\n"));
    // The blank line ends the headers, so this shows both that {} is the whole body and that
    // nothing follows it.
    EXPECT_TRUE(request.endsWith("\r\n\r\n{}")) << request.toStdString();
    EXPECT_EQ(o.data, "{\"ok\":1}");
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.downloaded, 1);
    EXPECT_EQ(o.finished, 1);
    EXPECT_TRUE(o.deleted);
}

TEST(FileDownloader, RedirectsAreFollowedWithinTheirLimit)
{
    CannedServer server;
    // Two hops lead to the data: /a answers 301 to /b, /b answers 302 to /c, and /c holds "final".
    // Only the last body may reach the caller.
    server.replies["/a"] = redirect(301, server.url("/b"));
    server.replies["/b"] = redirect(302, server.url("/c"));
    server.replies["/c"] = ok("final");
    Outcome o = runDownload(new FileDownloader(QUrl(server.url("/a"))), [](FileDownloader* d) { d->get(); });
    EXPECT_EQ(o.data, "final");
    EXPECT_EQ(o.error, QNetworkReply::NoError);

    // This address redirects to itself, so nothing but the redirect limit can end the download. It
    // must still end with one finished signal.
    server.replies["/loop"] = redirect(302, server.url("/loop"));
    o = runDownload(new FileDownloader(QUrl(server.url("/loop"))), [](FileDownloader* d) { d->get(); });
    EXPECT_EQ(o.error, QNetworkReply::TooManyRedirectsError);
    EXPECT_EQ(o.finished, 1);
}

TEST(FileDownloader, SystemProxyOnlyWhenThePreferenceSaysSo)
{
    // The two servers give different bodies, so the data alone tells which of them was reached. An
    // HTTP proxy receives the full URL in the request line instead of just /x.
    CannedServer origin, proxy;
    origin.replies["*"] = ok("direct");
    proxy.replies["*"] = ok("proxied");
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toUtf8());
    qputenv("no_proxy", "");
    setSystemProxyPreference([] { return proxyOn; });
    // The environment and the URL stay the same in both rounds and only the preference changes, so
    // a different body can come from nothing else.
    for (bool on : {false, true}) {
        proxyOn = on;
        const Outcome o = runDownload(new FileDownloader(QUrl(origin.url("/x"))), [](FileDownloader* d) { d->get(); });
        EXPECT_EQ(o.data, on ? "proxied" : "direct") << on;
    }
    // The preference and the variable outlast this test in the process, and the proxy's port
    // closes with the local server. Left in place, they could send later downloads to a dead port.
    setSystemProxyPreference(nullptr);
    qunsetenv("http_proxy");
}

TEST(FileDownloader, TemporaryFileIsWrittenOnce)
{
    CannedServer server;
    server.replies["/f"] = ok("payload");
    server.replies["/empty"] = ok("");
    const Outcome o = runDownload(new FileDownloader(QUrl(server.url("/f"))), [](FileDownloader* d) { d->get(); },
                                  [](FileDownloader* d, Outcome& out) {
                                      // The file is saved and read inside the finished handler
                                      // because it does not outlive the downloader, which is
                                      // already destroyed when runDownload returns.
                                      out.temp = d->saveToTemporaryFile();
                                      QFile f(out.temp);
                                      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                                      EXPECT_EQ(f.readAll(), "payload");
                                      // A second call must hand back the same path instead of
                                      // writing another file.
                                      out.temp2 = d->saveToTemporaryFile();
                                  });
    EXPECT_FALSE(o.temp.isEmpty());
    EXPECT_EQ(o.temp2, o.temp);
    EXPECT_FALSE(QFile::exists(o.temp)) << "the file goes with the downloader";

    const Outcome e = runDownload(new FileDownloader(QUrl(server.url("/empty"))), [](FileDownloader* d) { d->get(); },
                                  [](FileDownloader* d, Outcome& out) {
                                      out.temp = d->saveToTemporaryFile();
                                      EXPECT_EQ(d->errorString(), QString("Unknown error"));
                                  });
    EXPECT_TRUE(e.temp.isEmpty());
}

TEST(FileDownloader, AbortStillSignalsOnceAndDeletes)
{
    CannedServer server;
    server.hold = true;
    auto* d = new FileDownloader(QUrl(server.url("/slow")));
    // The abort is made when the server sees the request, which proves that the request was really
    // sent. d has to be created before runDownload so that this lambda can capture it.
    server.onRequest = [d] { d->abort(); }; // the reply is running, its body never ends
    const Outcome o = runDownload(d, [](FileDownloader* x) { x->get(); });
    // downloaded is emitted for an aborted download as well, so a listener cannot take it as
    // success and has to look at the error.
    EXPECT_EQ(o.downloaded, 1);
    EXPECT_EQ(o.finished, 1);
    EXPECT_EQ(o.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(o.deleted);
}

// A name server that answers only when the test lets it (or after a guard's time).
std::atomic<bool> answerLookups{false};
// Both variables are atomic because the lookup runs in a thread of its own while the test reads
// and sets them from the main thread.
std::atomic<int> lookupsAsked{0};
bool heldLookup(const std::string& host)
{
    ++lookupsAsked;
    // 1000 rounds of 10 ms give a limit of about ten seconds, after which the thread ends even if
    // the test never releases it.
    for (int i = 0; i < 1000 && !answerLookups.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return host == "localhost";
}
bool failingLookup(const std::string&) { return false; }

// A download by name waits for the lookup; an abort then (abortAll at the program's close) ends it
// at once, with no request sent, while the lookup is still unanswered. A name that does not resolve
// is reported without a request; one that resolves is fetched.
TEST(FileDownloader, TheRequestWaitsForTheNameAndAnAbortDuringTheLookupEndsItAtOnce)
{
    CannedServer server;
    server.replies["*"] = ok("{}");
    const QString byName = QStringLiteral("http://localhost:%1/news.json").arg(server.port());

    // Both variables are reset before heldLookup is installed; a count left over from earlier
    // would trigger the abort before this lookup has begun.
    answerLookups = false;
    lookupsAsked = 0;
    const HostLookup previous = setHostLookup(&heldLookup);
    auto* held = new FileDownloader(QUrl(byName));
    QTimer asked; // the abort comes once the lookup's thread has asked the name server
    QObject::connect(&asked, &QTimer::timeout, [&asked] {
        // The timer polls until the count leaves zero, then stops itself before the abort, so
        // abortAll is called only once.
        if (lookupsAsked.load() == 0) return;
        asked.stop();
        FileDownloader::abortAll();
    });
    const Outcome aborted = runDownload(held, [&asked](FileDownloader* d) {
        d->get();
        // The timer starts after get and can fire only once runDownload's loop is running, so the
        // abort meets a download that is already waiting.
        asked.start(5);
    });
    EXPECT_EQ(aborted.finished, 1);
    EXPECT_EQ(aborted.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(aborted.deleted);
    EXPECT_EQ(lookupsAsked.load(), 1);
    EXPECT_FALSE(answerLookups.load()) << "the abort waited for the name server";
    answerLookups = true; // the lookup's thread ends; nothing of the downloader is left to touch

    // This lookup answers false at once, so the download must end with HostNotFoundError although
    // a server is listening on the port.
    setHostLookup(&failingLookup);
    const Outcome missing = runDownload(new FileDownloader(QUrl(byName)), [](FileDownloader* d) { d->get(); });
    EXPECT_EQ(missing.finished, 1);
    EXPECT_EQ(missing.error, QNetworkReply::HostNotFoundError);

    // answerLookups is true by now, so heldLookup skips its waiting loop and accepts localhost
    // immediately.
    setHostLookup(&heldLookup);
    const Outcome fetched = runDownload(new FileDownloader(QUrl(byName)), [](FileDownloader* d) { d->get(); });
    EXPECT_EQ(fetched.finished, 1);
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.data, QByteArray("{}"));
    // Three downloads have run against this server. The aborted one and the unresolved one must
    // not have reached it, which leaves one request.
    EXPECT_EQ(server.requests.size(), 1) << "only the name that resolved was fetched";
    setHostLookup(previous);
}

} // namespace
