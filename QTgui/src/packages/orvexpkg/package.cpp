// The "package.json" reader and writer and the record's shared data.
// Not legacy XML metadata: the installer converts that (install.cpp).
#include "packages/orvexpkg/package.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSharedData>

namespace orvexpkg {

namespace {

// Converts package metadata between JSON text and Package records, and supplies the name and path
// checks used on such records. Reading runs from fromFile to fromJson, which takes each known key
// out of the parsed object, so that whatever is left becomes the unknown keys. toJson writes the
// known fields back and leaves the unknown ones out. The fields live in a PackageData reached
// through d, and copying a Package copies only that pointer.
const char* const EMPTY_VERSION = "0.0.0"; // what an empty version is written as

// A value that is not an array gives an empty list. An element that is not a string stays as an
// empty string, so ["a", 5] reads as "a" and "".
QStringList readTextArray(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& element : value.toArray())
        out.append(element.toString());
    return out;
}

QJsonArray textArray(const QStringList& list) { return QJsonArray::fromStringList(list); }

// Takes the value of key out of obj: the key as written, else the first key that differs only
// in letter case; Undefined when there is none.
QJsonValue takeKey(QJsonObject& obj, const char* key)
{
    const QLatin1String wanted(key);
    // The exact spelling wins: with both "name" and "Name" present, "name" is taken and "Name"
    // stays behind to be listed as unknown.
    if (obj.contains(wanted))
        return obj.take(wanted);
    for (const QString& k : obj.keys())
        if (k.compare(wanted, Qt::CaseInsensitive) == 0)
            return obj.take(k);
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// An empty result means the name is acceptable. "." and ".." already fail as not plain, so the
// second message is for names such as ".git".
QString packageNameFault(const QString& name)
{
    if (!isPlainName(name))
        return QStringLiteral("is not a plain folder name");
    return name.startsWith(QLatin1Char('.')) ? QStringLiteral("begins with '.'") : QString();
}

// Judges the text alone, without looking at the disk. Backslashes count as separators on every
// platform, so "..\x" is refused like "../x".
bool isConfinedPath(const QString& path)
{
    QString posix = path;
    posix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (posix.isEmpty() || posix.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(posix))
        return false;
    // Folding first exposes climbs hidden inside the path: "a/../../b" becomes "../b" and is
    // refused, while "a/../b" becomes "b" and passes.
    const QString clean = QDir::cleanPath(posix);
    // The slash in "../" matters: a folder named "..data" only begins with two dots and stays
    // allowed.
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

class PackageData : public QSharedData
{
public:
    QString name;
    QString version = QString::fromLatin1(EMPTY_VERSION);
    QString author;
    QString repo;
    QString description;
    QStringList keywords;
    QString license;
    QStringList src;
    QStringList dlib;
    QList<Package> deps;
    QStringList unknownKeys; // read but not known; the manager reports them
    bool valid = false;
};

Package::Package(QObject* parent) : QObject(parent), d(new PackageData) {}

Package::Package(const QString& name, const QString& version, QObject* parent) : Package(parent)
{
    d->name = name;
    d->version = version;
    d->valid = true;
}

// The copy gets no QObject parent, so whoever holds it governs its lifetime.
Package::Package(const Package& other) : QObject(nullptr), d(other.d) {}

Package& Package::operator=(const Package& other)
{
    d = other.d;
    return *this;
}

Package::~Package() = default;

// Empty bytes, malformed JSON or a top level that is not an object give an invalid record. An
// object without a name still gives a valid one, with an empty name.
Package Package::fromJson(const QByteArray& bytes)
{
    Package p;
    if (bytes.isEmpty())
        return p;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return p;
    QJsonObject obj = doc.object();
    PackageData& r = *p.d;
    // Entry i here receives the key at entry i of textKeys, so both arrays and the loop's bound of
    // 6 must change together.
    QString* const texts[] = {&r.name, &r.version, &r.author, &r.repo, &r.description, &r.license};
    const char* const textKeys[] = {"name", "version", "author", "repo", "description", "license"};
    r.version.clear(); // a missing version reads as empty
    for (int i = 0; i < 6; ++i)
        *texts[i] = takeKey(obj, textKeys[i]).toString();
    QStringList* const lists[] = {&r.keywords, &r.src, &r.dlib};
    const char* const listKeys[] = {"keywords", "src", "dlib"};
    for (int i = 0; i < 3; ++i)
        *lists[i] = readTextArray(takeKey(obj, listKeys[i]));
    for (const QJsonValue& element : takeKey(obj, "deps").toArray()) {
        const QJsonObject dep = element.toObject();
        if (dep.isEmpty())
            continue; // no name to depend on
        // Only the first key of each element is used, in QJsonObject's sorted order; {"x": "1.0"}
        // becomes a dependency on x at version 1.0.
        r.deps.append(Package(dep.begin().key(), dep.begin().value().toString()));
    }
    // Must follow every takeKey call, since a key not yet taken would be listed as unknown.
    r.unknownKeys = obj.keys();
    r.valid = true;
    return p;
}

Package Package::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Package();
    return fromJson(file.readAll());
}

QByteArray Package::toJson() const
{
    if (!d->valid || d->name.isEmpty())
        return QByteArray();
    QJsonObject obj;
    obj.insert(QLatin1String("name"), d->name);
    obj.insert(QLatin1String("version"), d->version.isEmpty() ? QString::fromLatin1(EMPTY_VERSION) : d->version);
    obj.insert(QLatin1String("author"), d->author);
    obj.insert(QLatin1String("repo"), d->repo);
    obj.insert(QLatin1String("description"), d->description);
    obj.insert(QLatin1String("license"), d->license);
    obj.insert(QLatin1String("keywords"), textArray(d->keywords));
    obj.insert(QLatin1String("src"), textArray(d->src));
    obj.insert(QLatin1String("dlib"), textArray(d->dlib));
    QJsonArray deps;
    for (const Package& dep : d->deps)
        deps.append(QJsonObject{{dep.name(), dep.version()}});
    obj.insert(QLatin1String("deps"), deps);
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

bool Package::isValid() const { return d->valid; }
void Package::invalidate() { d->valid = false; }

QString Package::name() const { return d->name; }
QString Package::version() const { return d->version; }
QString Package::author() const { return d->author; }
QString Package::description() const { return d->description; }
QStringList Package::src() const { return d->src; }
QStringList Package::dlib() const { return d->dlib; }
QList<Package> Package::deps() const { return d->deps; }
QStringList Package::unknownKeys() const { return d->unknownKeys; }

// Naming a record also makes it valid, which the other setters do not do.
void Package::setName(const QString& name)
{
    d->name = name;
    d->valid = true;
}

void Package::setDescription(const QString& description) { d->description = description; }
void Package::setSrc(const QStringList& src) { d->src = src; }
void Package::setDlib(const QStringList& dlib) { d->dlib = dlib; }

// Stops at the first entry that fails and copies it to offending, which is left untouched on
// success. An empty source list passes; an empty entry does not.
bool Package::sourcesConfined(QString* offending) const
{
    for (const QString& entry : d->src) {
        if (!isConfinedPath(entry)) {
            if (offending)
                *offending = entry;
            return false;
        }
    }
    return true;
}

} // namespace orvexpkg
