// postsetup: puts the default start-up file and user library index into the program folder after
// an installation, when they are not there yet.
// Not an installer: it never overwrites a file, creates no folder and reports nothing.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace {

// Copies source to target when the target is missing, whole through a temporary file and a rename.
void postsetupCopyDefault(const QString& folder, const char* target, const char* source)
{
    const QString to = folder + QLatin1String(target);
    if (QFile::exists(to))
        return;
    QFile in(folder + QLatin1String(source));
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    QSaveFile out(to);
    if (in.error() == QFileDevice::NoError && out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
        out.commit(); // an uncommitted file is discarded
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    postsetupCopyDefault(folder, "startup", "res/startup.install");
    postsetupCopyDefault(folder, "lib/user.lcg", "res/user.lcg.install");
    return 0;
}
