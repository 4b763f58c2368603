// postsetup run as a process from a copy in a scratch program folder: which default files it puts
// in place, that it never overwrites nor creates folders, and that it is silent with status 0.
#include "pkgfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

namespace {

using Files = std::map<QString, QByteArray>; // relative path -> content; "" content: a folder

// A program folder holding a copy of postsetup and the given files.
class ProgramFolder
{
public:
    explicit ProgramFolder(const Files& files)
    {
        QFile::copy(QStringLiteral(POSTSETUP_EXE), exe());
        for (const auto& [rel, bytes] : files) {
            if (bytes.isEmpty())
                QDir().mkpath(path(rel));
            else
                writeFile(path(rel), bytes);
        }
    }
    QString path(const QString& rel = QString()) const { return dir_.path() + "/" + rel; }
    QString exe() const { return path("postsetup"); }
    // Every file with its content, the program left out; folders as "".
    Files contents() const
    {
        Files out;
        for (const QString& rel : treeOf(dir_.path()))
            if (rel != "postsetup")
                out[rel.endsWith('/') ? rel.chopped(1) : rel] = rel.endsWith('/') ? QByteArray() : readFile(path(rel));
        return out;
    }

private:
    QTemporaryDir dir_;
};

void expectSilentZero(const RunResult& r, const char* what)
{
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_TRUE(r.out.isEmpty()) << what;
    EXPECT_TRUE(r.err.isEmpty()) << what;
}

} // namespace

TEST(Postsetup, DefaultFilesArePutInPlaceOnlyWhereMissing)
{
    const Files sources = {{"res", ""}, {"res/startup.install", "S"}, {"res/user.lcg.install", "U"}};
    const struct {
        const char* what;
        Files before;
        Files added;
    } cases[] = {
        {"both targets exist",
         {{"res", ""}, {"res/startup.install", "S"}, {"res/user.lcg.install", "U"}, {"startup", "mine"},
          {"lib", ""}, {"lib/user.lcg", "mine too"}},
         {}},
        {"neither target exists", {{"res", ""}, {"res/startup.install", "S"}, {"res/user.lcg.install", "U"}, {"lib", ""}},
         {{"startup", "S"}, {"lib/user.lcg", "U"}}},
        {"no lib folder", sources, {{"startup", "S"}}},
        {"no startup source", {{"res", ""}, {"res/user.lcg.install", "U"}, {"lib", ""}}, {{"lib/user.lcg", "U"}}},
    };
    for (const auto& c : cases) {
        ProgramFolder folder(c.before);
        expectSilentZero(runProgram(folder.exe(), {"ignored"}, cleanEnvironment(), folder.path()), c.what);
        Files expected = c.before;
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(folder.contents(), expected) << c.what;
    }
}

TEST(Postsetup, ASecondRunChangesNothing)
{
    ProgramFolder folder({{"res", ""}, {"res/startup.install", "S"}, {"res/user.lcg.install", "U"}, {"lib", ""}});
    runProgram(folder.exe(), {}, cleanEnvironment(), folder.path());
    writeFile(folder.path("res/startup.install"), "newer");
    writeFile(folder.path("startup"), ""); // an empty start-up file stays empty
    expectSilentZero(runProgram(folder.exe(), {}, cleanEnvironment(), folder.path()), "second run");
    EXPECT_EQ(readFile(folder.path("startup")), "");
    EXPECT_EQ(readFile(folder.path("lib/user.lcg")), "U");
}

TEST(Postsetup, StartedByNameAloneItUsesItsOwnFolderNotTheCurrentOne)
{
    ProgramFolder folder({{"res", ""}, {"res/startup.install", "S"}});
    QTemporaryDir elsewhere;
    writeFile(elsewhere.path() + "/res/startup.install", "wrong");
    QProcessEnvironment env = cleanEnvironment();
    env.insert("PATH", folder.path() + ":/usr/bin:/bin");
    // env looks the name up along the child's PATH, as a shell would
    expectSilentZero(runProgram("/usr/bin/env", {"postsetup"}, env, elsewhere.path()), "by name");
    EXPECT_EQ(readFile(folder.path("startup")), "S");
    EXPECT_FALSE(QFile::exists(elsewhere.path() + "/startup"));
}
