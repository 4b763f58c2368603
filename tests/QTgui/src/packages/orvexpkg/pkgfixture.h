// Test fixtures of the package tests: ZIP archives made with QuaZip, a temporary home folder
// whose orvex.cfg names a packages folder, files, and program runs as processes.
// Not a test of its own.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ZipEntry
{
    QString name;
    QByteArray data;
};

// Writes the entries in order; false when the archive could not be written.
bool writeZip(const QString& path, const QList<ZipEntry>& entries);

void writeFile(const QString& path, const QByteArray& bytes); // folders created as needed
QByteArray readFile(const QString& path);                     // "" when missing
// Every file and folder below root, relative, sorted; folders end with "/".
QStringList treeOf(const QString& root);

struct RunResult
{
    int status = -1;
    QString out;
    QString err;
};

RunResult runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QString& workDir);

// The home folder a fresh build makes (never the build's home as runs left it) in a temporary folder (or at the relative path `below`
// inside it), its orvex.cfg naming <home>/packages (or the folder given) as PACKAGEDIR, or
// setting it empty.
class TempHome
{
public:
    explicit TempHome(const QString& packagesDir = QString(), bool withPackageDir = true,
                      const QString& below = QString());
    QString path() const { return home_; }
    QString file(const QString& rel) const { return home_ + QLatin1Char('/') + rel; }
    QString packages() const { return packages_; }

private:
    QTemporaryDir dir_;
    QString home_;
    QString packages_;
};

// The environment of a run with no ORVEXHOME25 and a PATH without any orvex program.
QProcessEnvironment cleanEnvironment();
