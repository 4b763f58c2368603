// A package's metadata record: "package.json" read and written, shared data copied on change.
// Not the archive installer (install.h) nor the list of installed packages (manager.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace orvexpkg {

// A name usable as one folder below another: not empty, no separator, not "." or "..".
bool isPlainName(const QString& name);
// Why a name cannot be a package's: "is not a plain folder name", or "begins with '.'" (the
// manager's own folders beside the packages are hidden ones); "" when it can.
QString packageNameFault(const QString& name);
inline bool isPackageName(const QString& name) { return packageNameFault(name).isEmpty(); }
// A relative path that stays inside its folder: not absolute, no ".." leaving it ("\" read as "/").
bool isConfinedPath(const QString& path);

class PackageData;

class Package : public QObject
{
    Q_OBJECT
public:
    explicit Package(QObject* parent = nullptr);
    Package(const QString& name, const QString& version, QObject* parent = nullptr);
    Package(const Package& other);
    Package& operator=(const Package& other);
    ~Package() override;

    static Package fromJson(const QByteArray& bytes);
    static Package fromFile(const QString& path);
    QByteArray toJson() const;

    bool isValid() const;
    void invalidate();

    QString name() const;
    QString version() const;
    QString author() const;
    QString description() const;
    QStringList src() const;
    QStringList dlib() const;
    QList<Package> deps() const;
    // Keys of the "package.json" that none of the record's fields takes (any letter case is taken).
    QStringList unknownKeys() const;

    void setName(const QString& name);
    void setDescription(const QString& description);
    void setSrc(const QStringList& src);
    void setDlib(const QStringList& dlib);

    // Whether every src entry stays inside the package's src folder; else the first that leaves it.
    bool sourcesConfined(QString* offending = nullptr) const;

private:
    QSharedDataPointer<PackageData> d;
};

} // namespace orvexpkg
