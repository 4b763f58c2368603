// The help tests' fixture collection (built from helpfixture/ by the test build) copied into a folder,
// and a wait for a web view's page. Not the home folder's own collection.
#pragma once

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QWebView>

inline const QString kHelpNamespace = QStringLiteral("com.tarnex.orvex.25.0");

inline QUrl helpFixtureUrl(const QString& page)
{
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(kHelpNamespace, page));
}

// Copies the fixture's collection files into folder (made when missing); answers the collection's path.
inline QString copyHelpFixture(const QString& folder)
{
    QDir().mkpath(folder);
    for (const char* name : {"orvex.qhc", "orvex.qch", "extra.qch"})
        QFile::copy(QStringLiteral(HELP_FIXTURE_DIR "/") + QLatin1String(name), folder + QLatin1Char('/') + name);
    return folder + QStringLiteral("/orvex.qhc");
}

constexpr int HELP_LOAD_TIMEOUT_MS = 10000;

// Loads url in view and waits until the page has loaded; answers whether it loaded.
inline bool loadAndWait(QWebView* view, const QUrl& url)
{
    QSignalSpy loaded(view, &QWebView::loadFinished);
    view->load(url);
    // An earlier load that this one cut short reports false first.
    return QTest::qWaitFor([&] {
        for (const QList<QVariant>& result : loaded)
            if (result.first().toBool())
                return true;
        return false;
    }, HELP_LOAD_TIMEOUT_MS);
}
