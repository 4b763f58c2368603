// The help URL scheme without a view: content types by suffix, help data from the collection, empty
// pages for other schemes, MathJax rerouting, the reply's reading; the viewer's text size, zoom and
// link rules. Not the page around the viewer.
#include "helptestfixture.h"

#include "help/helpnetworkaccessmanager.h"
#include "help/helpviewer.h"

#include <gtest/gtest.h>

#include <QHelpEngineCore>
#include <QHelpLink>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int REPLY_TIMEOUT_MS = 5000;

struct Answer {
    QString type;
    QByteArray length;
    QByteArray body;
    QUrl url;
    int finishedCount = 0;
};

class HelpNetworkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        engine = std::make_unique<QHelpEngineCore>(copyHelpFixture(folder.path()));
        ASSERT_TRUE(engine->setupData()) << engine->error().toStdString();
        manager = std::make_unique<HelpNetworkAccessManager>(engine.get(), nullptr);
    }

    Answer get(const QString& url)
    {
        QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(url)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        Answer answer;
        answer.url = reply->url();
        if (!qobject_cast<HelpNetworkReply*>(reply)) { // a rerouted request: the base manager's reply
            reply->deleteLater();
            return answer;
        }
        QSignalSpy ready(reply, &QNetworkReply::readyRead);
        EXPECT_TRUE(ready.wait(REPLY_TIMEOUT_MS)) << url.toStdString();
        answer.type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        answer.length = reply->rawHeader("Content-Length");
        answer.body = reply->readAll();
        reply->read(1); // a second read after the end finishes nothing twice
        if (finished.isEmpty())
            finished.wait(REPLY_TIMEOUT_MS);
        QCoreApplication::processEvents(); // a second finished() would be queued by now
        answer.finishedCount = finished.count();
        reply->deleteLater();
        return answer;
    }

    QTemporaryDir folder;
    std::unique_ptr<QHelpEngineCore> engine;
    std::unique_ptr<HelpNetworkAccessManager> manager;
};

struct TypeCase {
    const char* url;
    const char* type;
    bool hasBody;
};

const TypeCase kTypeCases[] = {
    {"qthelp://com.tarnex.orvex.25.0/doc/welcome.html", "text/html", true},
    {"qthelp://com.tarnex.orvex.25.0/doc/sumc.html?shot=plot.png", "image/png", true},
    {"qthelp://com.tarnex.orvex.25.0/doc/Guide.HTML", "text/html", false},
    {"qthelp://com.tarnex.orvex.25.0/doc/style.CSS", "text/html", false},
    {"qthelp://com.tarnex.orvex.25.0/doc/style.css", "text/css", false},
    {"qthelp://com.tarnex.orvex.25.0/doc/fonts/a.woff2", "application/font-woff2", false},
    {"qthelp://com.tarnex.orvex.25.0/doc/figure.svgz", "image/svg+xml", false},
    {"qthelp://com.tarnex.orvex.25.0/doc/../../../../etc/hostname", "text/html", false},
    {"http://example.org/picture.png", "text/html", false},
    {"https://example.org/welcome.html", "text/html", false},
    {"file:///etc/hostname", "text/html", false},
    {"about:blank", "text/html", false},
};

TEST_F(HelpNetworkTest, RepliesCarryTheTypeOfTheSuffixAndTheirLength)
{
    for (const TypeCase& c : kTypeCases) {
        const Answer answer = get(QString::fromLatin1(c.url));
        EXPECT_EQ(answer.type, QString::fromLatin1(c.type)) << c.url;
        EXPECT_EQ(!answer.body.isEmpty(), c.hasBody) << c.url;
        EXPECT_EQ(answer.length, QByteArray::number(answer.body.size())) << c.url;
        EXPECT_EQ(answer.finishedCount, 1) << c.url;
    }
    EXPECT_TRUE(get(QStringLiteral("qthelp://com.tarnex.orvex.25.0/doc/welcome.html")).body.contains("Fixture Help"));
}

TEST_F(HelpNetworkTest, MathJaxGoesToTheResourcesWithItsQueryFromAnyFolder)
{
    const QString expected = QStringLiteral("qrc:///MathJax/config/TeX-AMS-MML_HTMLorMML.js?V=2.7.1");
    for (const char* folder : {"doc", "guide"}) {
        const Answer answer = get(QStringLiteral("qthelp://com.tarnex.orvex.25.0/%1/MathJax/config/"
                                                 "TeX-AMS-MML_HTMLorMML.js?V=2.7.1").arg(QLatin1String(folder)));
        EXPECT_EQ(answer.url.toString(), expected) << folder;
    }
}

// The home folder's collection that the build makes: a page per built-in under its lower-case name,
// written pages with their examples and outputs, and the statements and keywords.
TEST(HelpHomeCollection, EveryBuiltInHasItsPageAndWrittenPagesReplaceGeneratedOnes)
{
    QTemporaryDir folder;
    for (const char* name : {"orvex.qhc", "orvex.qch"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_HOME "/help/") + QLatin1String(name),
                                folder.path() + QLatin1Char('/') + QLatin1String(name)));
    QHelpEngineCore engine(folder.path() + QStringLiteral("/orvex.qhc"));
    ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
    for (const char* name : {"sumc", "meanc", "__formatstr", "zeros"}) {
        const QList<QHelpLink> links = engine.documentsForIdentifier(QLatin1String(name));
        ASSERT_EQ(links.size(), 1) << name;
        EXPECT_EQ(links.first().url, helpFixtureUrl(QLatin1String(name) + QStringLiteral(".html"))) << name;
    }
    // Statements and keywords open their pages; a closing keyword that of its block.
    const struct {
        const char* word;
        const char* page;
    } keywords[] = {{"print", "print.html"}, {"threadfor", "threadfor.html"}, {"endp", "proc.html"}, {"elseif", "if.html"}};
    for (const auto& k : keywords) {
        const QList<QHelpLink> links = engine.documentsForIdentifier(QLatin1String(k.word));
        ASSERT_EQ(links.size(), 1) << k.word;
        EXPECT_EQ(links.first().url, helpFixtureUrl(QLatin1String(k.page))) << k.word;
    }
    EXPECT_TRUE(engine.fileData(helpFixtureUrl(QStringLiteral("welcome.html"))).contains("Built-in functions"));
    const QByteArray sumc = engine.fileData(helpFixtureUrl(QStringLiteral("sumc.html")));
    EXPECT_TRUE(sumc.contains("<pre class=\"example\">") && sumc.contains("<pre class=\"output\">")) << sumc.constData();
}

TEST(HelpResourcePath, OnlyPathsInsideTheMathJaxFolderAreRerouted)
{
    const QString text = QStringLiteral("qthelp://ns/doc/MathJax/jax/output/x.js?a=b");
    EXPECT_EQ(helpResourcePath(text, QStringLiteral("qthelp")), QStringLiteral("MathJax/jax/output/x.js?a=b"));
    EXPECT_EQ(helpResourcePath(QStringLiteral("qthelp://ns"), QStringLiteral("qthelp")), QString());
    EXPECT_EQ(helpMathJaxResourceUrl(QStringLiteral("MathJax/config/a.js")), QStringLiteral("qrc:///MathJax/config/a.js"));
    EXPECT_EQ(helpMathJaxResourceUrl(QStringLiteral("MathJax/../../secret")), QString());
    EXPECT_EQ(helpMathJaxResourceUrl(QStringLiteral("MathJax/a/../../b?x=1")), QString());
    EXPECT_EQ(helpMathJaxResourceUrl(QStringLiteral("welcome.html")), QString());
}

TEST(HelpViewerRules, TextSizeStaysWithinItsBounds)
{
    EXPECT_DOUBLE_EQ(helpStepTextSize(1.95, 1), 2.0);
    EXPECT_DOUBLE_EQ(helpStepTextSize(0.55, -1), 0.5);
    EXPECT_DOUBLE_EQ(helpStepTextSize(1.0, 3), 1.3);
    EXPECT_DOUBLE_EQ(helpStepTextSize(1.0, -9), 0.5);
    EXPECT_DOUBLE_EQ(helpZoomFactor(96), 1.0);
    EXPECT_DOUBLE_EQ(helpZoomFactor(119), 1.0);
    EXPECT_DOUBLE_EQ(helpZoomFactor(120), 1.25);
    EXPECT_DOUBLE_EQ(helpZoomFactor(192), 2.0);
}

TEST(HelpViewerRules, OnlyHelpLinksStayAndOnlyWebLinksLeave)
{
    const struct {
        const char* url;
        HelpLinkTarget target;
    } cases[] = {
        {"qthelp://com.tarnex.orvex.25.0/doc/sumc.html", HelpLinkTarget::Viewer},
        {"about:blank", HelpLinkTarget::Viewer},
        {"https://example.org/", HelpLinkTarget::Browser},
        {"http://example.org/", HelpLinkTarget::Browser},
        {"file:///etc/hostname", HelpLinkTarget::Refused},
        {"javascript:alert(1)", HelpLinkTarget::Refused},
        {"ftp://example.org/", HelpLinkTarget::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(helpLinkTarget(QUrl(QString::fromLatin1(c.url))), c.target) << c.url;
}

} // namespace
