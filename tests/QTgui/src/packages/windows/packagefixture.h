// The package windows' fixture: canned conda answers read from small files, a fake conda that
// answers each command from them, and the channel files from a local server.
// Not conda: nothing here solves or downloads packages.
#pragma once

#include "cannedserver.h"
#include "../conda/fakeconda.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

constexpr int kWaitMs = 20000; // a local download or a dialog to come up

inline QByteArray canned(const QString& name)
{
    QFile file(QStringLiteral(PACKAGE_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QJsonArray cannedArray(const QString& name) { return QJsonDocument::fromJson(canned(name)).array(); }

// The search answer with its channels on the server.
inline QByteArray cannedSearch(const CannedServer& server)
{
    return canned("search.json").replace("CHANNEL", server.url("/chan").toUtf8());
}

class PackageWindows : public FakeConda
{
protected:
    void SetUp() override
    {
        FakeConda::SetUp();
        server_.replies["/chan/channeldata.json"] = ok(canned("channeldata.json"));
        put("list.json", canned("list.json"));
        put("updates.json", canned("updates.json"));
        put("search.json", cannedSearch(server_));
        put("channels.json", R"({"success": true, "get": {"channels": ["https://one.test/c", "defaults"]}})");
        put("change.sh", "echo changed; exit 0");
        serveAll();
    }
    void put(const QString& name, const QByteArray& text)
    {
        QFile file(home_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Each command answers from its file; every run's arguments are appended to calls.txt, one run a line.
    void serveAll(const QByteArray& extra = QByteArray())
    {
        writeConda("echo \"$*\" >> \"$CONDA_PREFIX/calls.txt\"\nD=\"$CONDA_PREFIX\"\n" + extra + "\n"
                   "case \"$*\" in\n"
                   "  'update --all --dry-run'*) cat \"$D/updates.json\";;\n"
                   "  'list -q --json') cat \"$D/list.json\";;\n"
                   "  search*) cat \"$D/search.json\";;\n"
                   "  'config --env --get channels -q --json') cat \"$D/channels.json\";;\n"
                   "  config*|clean*) echo '{\"success\": true}';;\n"
                   "  *) . \"$D/change.sh\";;\n"
                   "esac");
    }
    QStringList calls() const { return recorded("calls.txt"); }
    void clearCalls() { QFile::remove(home_.filePath("calls.txt")); }

    CannedServer server_;
};
