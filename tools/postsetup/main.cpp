// postsetup: puts the default start-up file and user library index into the program folder after
// an installation, when they are not there yet.
// Not an installer: it never overwrites a file, creates no folder and reports nothing but its usage.
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstring>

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

const char USAGE[] = "Usage: postsetup\n"
                    "Puts the default start-up file and user library index into the program folder when they\n"
                    "are not there yet.\n"
                    "        postsetup --help    # this text\n";
constexpr int EXIT_USAGE = 1;

} // namespace

int main(int argc, char** argv)
{
    // Words are ignored as they always were; options are --help and nothing else.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            continue;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::fprintf(stderr, "postsetup: unknown option %s\n%s", argv[i], USAGE);
        return EXIT_USAGE;
    }
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    postsetupCopyDefault(folder, "startup", "res/startup.install");
    postsetupCopyDefault(folder, "lib/user.lcg", "res/user.lcg.install");
    return 0;
}
