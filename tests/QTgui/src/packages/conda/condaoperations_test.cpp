// The package operations against the fake conda: the argument vectors with their channel lists, the
// account kept out of every argument and log, the answers read, and a channel index from a local server.
// Not the runner's own behaviour: that one has its tests beside these.
#include "packages/conda/condautils.h"

#include "cannedserver.h"
#include "fakeconda.h"
#include "packages/conda/condasecretstore.h"
#include "packages/conda/packageoutputdialog.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace {

const QString kHost = "chan.test";
const QString kStandard = "https://chan.test/pkgs/orvex";
const QString kFree = "https://chan.test/pkgs/orvex-free";
const QString kUser = "ann lee";
const QString kPassword = "p@ss:w/rd";
const QString kAccountChannel = "https://ann%20lee:${ORVEX_CHANNEL_PASSWORD}@chan.test/pkgs/orvex";
constexpr int kWaitMs = 20000; // a local download

class CondaOperations : public FakeConda
{
protected:
    void SetUp() override
    {
        FakeConda::SetUp();
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(CondaUtils::kChannelHostKey), kHost);
    }
    void TearDown() override
    {
        SettingsHandle settings = createSettings();
        settings->remove(settingsKey(CondaUtils::kChannelHostKey));
        FakeConda::TearDown();
    }
    // The user's channels as conda's configuration answers them, and the answer of the operation.
    // The fake refuses an argument holding the password, and prints the password as conda might.
    void serve(const QByteArray& channels, const QByteArray& operationAnswer)
    {
        writeFile("channels.json", channels);
        writeFile("answer.txt", operationAnswer);
        writeConda("for a in \"$@\"; do case \"$a\" in *'" + kPassword + "'*) echo leaked >&2; exit 97;; esac; done\n"
                   "case \"$*\" in 'config --env --get channels -q --json') cat \"$CONDA_PREFIX/channels.json\"; exit 0;; esac\n"
                   "echo \"url https://x:$ORVEX_CHANNEL_PASSWORD@chan.test\" >&2\necho 'raw " + kPassword + "' >&2\n"
                   "cat \"$CONDA_PREFIX/answer.txt\"");
    }
    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(home_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Runs a package change, closing its output dialog at the end; the dialog's text.
    QString runChange(const std::function<int()>& operation)
    {
        QString text;
        ModalWatch<PackageOutputDialog> watch([&](PackageOutputDialog* dialog) {
            if (dialog->state() == PackageOutputDialog::Finished && dialog->plainText().contains("Operation")) {
                text = dialog->plainText();
                dialog->closeDialog();
            }
        });
        EXPECT_EQ(operation(), 0);
        return text;
    }
};

const QByteArray kUserChannels =
    R"({"success": true, "get": {"channels": ["default", "defaults", "https://chan.test/pkgs/orvex",
       "https://chan.test/pkgs/orvex-free", "https://other.test/ch"]}})";

QStringList channelOptions(const QString& first, bool withDefault)
{
    QStringList options{"-c", first, "-c", kFree, "-c", "defaults", "-c", "https://other.test/ch"};
    if (withDefault)
        options << "-c" << "default";
    return options << "--override-channels";
}

} // namespace

TEST_F(CondaOperations, ChangesCarryTheirChannelLists)
{
    CondaUtils::setCredentials(kUser, kPassword);
    serve(kUserChannels, "");
    const struct {
        const char* name;
        std::function<int()> operation;
        QStringList arguments;
    } cases[] = {
        {"install", [] { return CondaUtils::install("numpy  scipy", nullptr); },
         QStringList{"install", "numpy", "scipy", "-y"} + channelOptions(kAccountChannel, false)},
        {"update", [] { return CondaUtils::update("numpy", nullptr); },
         QStringList{"update", "numpy", "-y"} + channelOptions(kAccountChannel, true)},
        {"update all", [] { return CondaUtils::updateAll(nullptr); },
         QStringList{"update", "--all", "-y"} + channelOptions(kAccountChannel, true)},
        {"remove", [] { return CondaUtils::remove("numpy", nullptr); }, QStringList{"remove", "numpy", "-y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        const QString text = runChange(c.operation);
        EXPECT_EQ(recorded("args.txt"), c.arguments);
        EXPECT_TRUE(text.contains("STDERR: url https://x:****@chan.test")) << text.toStdString();
        EXPECT_FALSE(text.contains(kPassword));
        const QString log = loggedText();
        EXPECT_FALSE(log.contains(kPassword)) << log.toStdString();
        EXPECT_FALSE(log.contains(QString::fromLatin1(QUrl::toPercentEncoding(kPassword))));
        if (c.arguments.size() > 4) {
            EXPECT_TRUE(log.contains("-c https://ann%20lee:****@chan.test/pkgs/orvex -c")) << log.toStdString();
        }
        // Only a run whose arguments name the password gets it, percent-encoded, in its environment.
        EXPECT_EQ(recorded("env.txt").contains("ORVEX_CHANNEL_PASSWORD=" + QString::fromLatin1(QUrl::toPercentEncoding(kPassword))),
                  c.arguments.size() > 4);
    }
}

TEST_F(CondaOperations, StandardChannelWithoutACompleteAccount)
{
    const struct {
        QString user, password;
    } accounts[] = {{"", ""}, {kUser, ""}, {"", kPassword}};
    serve(kUserChannels, "");
    for (const auto& account : accounts) {
        CondaUtils::setCredentials(account.user, account.password);
        EXPECT_EQ(CondaUtils::channelArguments(false), channelOptions(kStandard, false));
    }
    EXPECT_EQ(CondaUtils::channels(false, false), (QStringList{"defaults", "https://other.test/ch"}));
}

TEST_F(CondaOperations, UnreadableConfigurationGivesNoChannelOptions)
{
    serve(R"({"success": false})", "");
    runChange([] { return CondaUtils::install("numpy", nullptr); });
    EXPECT_EQ(recorded("args.txt"), (QStringList{"install", "numpy", "-y"}));
    EXPECT_TRUE(CondaUtils::channels(true, true).isEmpty());
}

TEST_F(CondaOperations, AvailableUpdatesFromTheDryRun)
{
    const struct {
        QByteArray answer;
        QMap<QString, QString> updates;
    } cases[] = {
        {R"({"success": true})", {}},
        {"", {}},
        {R"({"actions": {"LINK": [{"name": "a", "version": "1.0", "build_number": 3}, {"name": "b", "version": "2"},
            {"name": "a", "version": "1.1", "build_number": 0}]}})",
         {{"a", "1.1-0"}, {"b", "2-0"}}},
    };
    for (const auto& c : cases) {
        serve(R"({"success": true, "get": {"channels": []}})", c.answer);
        ModalWatch<QDialog> closeErrors([](QDialog* dialog) { dialog->accept(); }); // the empty answer
        EXPECT_EQ(CondaUtils::availableUpdates(), c.updates);
        EXPECT_EQ(recorded("args.txt"), (QStringList{"update", "--all", "--dry-run", "-y", "-c", kStandard, "-c", kFree,
                                                     "-c", "default", "--override-channels", "-q", "--json"}));
    }
}

TEST_F(CondaOperations, SearchKeepsTheLastEntryAndTheVersionRuns)
{
    serve(kUserChannels, R"({"b": [{"version": "1"}, {"version": "1"}, {"version": "2", "build": "x"}, {"version": "1"}],
                             "a": [{"version": "3"}], "c": []})");
    const CondaSearchResult result = CondaUtils::search();
    EXPECT_EQ(recorded("args.txt"), (QStringList{"search"} + channelOptions(kStandard, false) + QStringList{"-q", "--json"}));
    ASSERT_EQ(result.latestEntries.size(), 2);
    EXPECT_EQ(result.latestEntries[0].toObject().value("version").toString(), "3");
    EXPECT_EQ(result.latestEntries[1].toObject().value("version").toString(), "1");
    EXPECT_EQ(result.versions.value("b"), (QStringList{"1", "2", "1"}));
    EXPECT_EQ(result.versions.value("a"), QStringList{"3"});
    serve(kUserChannels, R"([{"version": "1"}])");
    EXPECT_TRUE(CondaUtils::search().latestEntries.isEmpty());
}

TEST_F(CondaOperations, ListCleanAndConfiguration)
{
    serve(kUserChannels, R"([{"name": "numpy"}])");
    EXPECT_EQ(CondaUtils::list().array().size(), 1);
    EXPECT_EQ(recorded("args.txt"), (QStringList{"list", "-q", "--json"}));
    serve(kUserChannels, R"({"success": true})");
    EXPECT_TRUE(CondaUtils::isSuccess(CondaUtils::clean()));
    EXPECT_EQ(recorded("args.txt"), (QStringList{"clean", "-a", "-y", "-q", "--json"}));
    EXPECT_TRUE(CondaUtils::configAppend("channels", "https://x.test/a b"));
    EXPECT_EQ(recorded("args.txt"), (QStringList{"config", "--env", "--append", "channels", "https://x.test/a b", "-q", "--json"}));
    EXPECT_TRUE(CondaUtils::configRemove("channels", "defaults"));
    EXPECT_EQ(recorded("args.txt"), (QStringList{"config", "--env", "--remove", "channels", "defaults", "-q", "--json"}));
    serve(kUserChannels, R"({"success": "yes"})");
    EXPECT_FALSE(CondaUtils::configRemoveKey("channels"));
    EXPECT_EQ(recorded("args.txt"), (QStringList{"config", "--env", "--remove-key", "channels", "-q", "--json"}));
}

TEST(CondaChannelRoot, TextBeforeTheLastSlash)
{
    const struct {
        QString url, root;
    } cases[] = {{"a/b/c", "a/b"}, {"abc", ""}, {"https://h.test/pkgs/orvex/linux-64", "https://h.test/pkgs/orvex"}, {"a/", "a"}};
    for (const auto& c : cases)
        EXPECT_EQ(CondaUtils::channelRoot(c.url), c.root) << c.url.toStdString();
}

TEST(CondaChannelData, IndexAnswers)
{
    CannedServer server;
    server.replies["/good/channeldata.json"] = ok(R"({"packages": {}})");
    server.replies["/array/channeldata.json"] = ok("[1, 2]");
    server.replies["/broken/channeldata.json"] = ok("{no json");
    server.replies["/empty/channeldata.json"] = ok("");
    server.replies["/missing/channeldata.json"] = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n{\"a\": 1}\n";
    const struct {
        const char* channel;
        QString error; // empty: the object arrives
    } cases[] = {
        {"/good", ""},
        {"/array", "Invalid json response."},
        {"/broken", "Failed to parse " + server.url("/broken/channeldata.json")},
        {"/empty", "Invalid URL or no data returned"},
        {"/missing", "Invalid URL or no data returned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        bool called = false;
        QJsonDocument document;
        QString error;
        CondaUtils::fetchChannelData(server.url(c.channel), [&](const QJsonDocument& d, const QString& e) {
            called = true;
            document = d;
            error = e;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return called; }, kWaitMs));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(document.isObject(), c.error.isEmpty());
        EXPECT_EQ(document.isNull(), !c.error.isEmpty());
    }
}

class CondaAccount : public FakeConda
{
};

TEST_F(CondaAccount, StoredInAUserOnlyFileAndClearedWhenEmptied)
{
    CondaUtils::setCredentials(kUser, kPassword);
    const QString file = CondaSecretStore::fallbackFileName();
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    SettingsHandle settings = createSettings();
    EXPECT_EQ(settings->value(settingsKey(CondaUtils::kAuthUserKey)).toString(), kUser);
    EXPECT_FALSE(settings->contains(settingsKey(CondaUtils::kAuthPasswordKey)));
    const CondaCredentials account = CondaUtils::credentials();
    EXPECT_EQ(account.userName, kUser);
    EXPECT_EQ(account.password, kPassword);
    EXPECT_NE(account.loadTime, 0);
    CondaUtils::setCredentials(QString(), QString());
    EXPECT_EQ(CondaUtils::credentials().password, QString());
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains(kPassword.toUtf8()));
}

TEST_F(CondaAccount, PlainPasswordMovesToTheStore)
{
    {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(CondaUtils::kAuthUserKey), "bob");
        settings->setValue(settingsKey(CondaUtils::kAuthPasswordKey), "old secret");
    }
    const CondaCredentials account = CondaUtils::credentials();
    EXPECT_EQ(account.userName, "bob");
    EXPECT_EQ(account.password, "old secret");
    SettingsHandle settings = createSettings();
    EXPECT_FALSE(settings->contains(settingsKey(CondaUtils::kAuthPasswordKey)));
    EXPECT_EQ(CondaSecretStore::read(CondaUtils::kAuthPasswordKey), "old secret");
}
