// The Id name table: names to numbers and back, filled on first use, never shrinking.
// Not locked: Ids are made and read on the GUI thread only.
#include "framework/id.h"

#include "framework/utils/softassert.h"

#include <QHash>

#include <cstring>
#include <memory>
#include <vector>

namespace Core {

namespace {

constexpr uint64_t kFirstIdNumber = 10000000; // registered numbers start here, 0 is the invalid Id

struct IdName {
    int length;
    const char* text; // the table's own zero-terminated copy
    uint32_t hash;
};

// Equal names: equal hashes and the same bytes (names hold no zero byte, so equal lengths).
struct IdNameKey {
    const char* text;
    int length;
    uint32_t hash;
    friend bool operator==(const IdNameKey& a, const IdNameKey& b)
    {
        return a.hash == b.hash && a.length == b.length && std::memcmp(a.text, b.text, size_t(a.length)) == 0;
    }
};

inline uint qHash(const IdNameKey& key, uint seed = 0) { return ::qHash(key.hash, seed); }

struct IdNameTable {
    QHash<IdNameKey, uint64_t> numberOfName;
    QHash<uint64_t, IdName> nameOfNumber;
    std::vector<std::unique_ptr<char[]>> copies;
    uint64_t nextNumber = kFirstIdNumber;
};

IdNameTable& idNameTable()
{
    static IdNameTable table;
    return table;
}

const char* copyName(IdNameTable& table, const char* name, int length)
{
    auto copy = std::make_unique<char[]>(size_t(length) + 1);
    std::memcpy(copy.get(), name, size_t(length));
    copy[length] = '\0';
    table.copies.push_back(std::move(copy));
    return table.copies.back().get();
}

} // namespace

uint32_t idNameHash(const char* name, int length)
{
    uint32_t h = 0;
    for (int i = 0; i < length; ++i) {
        h = (h << 4) + uint32_t(int32_t(static_cast<signed char>(name[i])));
        h ^= (h & 0xF0000000u) >> 23;
        h &= 0x0FFFFFFFu;
    }
    return h;
}

uint64_t registerIdName(const char* str, int length)
{
    QTC_ASSERT(str && *str, return 0);
    if (length == 0)
        length = int(std::strlen(str));
    IdNameTable& table = idNameTable();
    const uint32_t hash = idNameHash(str, length);
    const auto found = table.numberOfName.constFind(IdNameKey{str, length, hash});
    if (found != table.numberOfName.constEnd())
        return found.value();
    const uint64_t number = table.nextNumber++;
    const char* copy = copyName(table, str, length);
    table.numberOfName.insert(IdNameKey{copy, length, hash}, number);
    table.nameOfNumber.insert(number, IdName{length, copy, hash});
    return number;
}

Id::Id(const char* name) : m_id(registerIdName(name, 0)) {}

Id Id::fromUtf8(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.contains('\0'))
        return Id(); // no name a table entry could hold; never an assertion
    return Id(registerIdName(bytes.constData(), bytes.size()), 0);
}

Id Id::fromString(const QString& name) { return fromUtf8(name.toUtf8()); }

Id Id::fromSetting(const QVariant& variant) { return fromUtf8(variant.toString().toUtf8()); }

QByteArray Id::name() const
{
    const auto found = idNameTable().nameOfNumber.constFind(m_id);
    if (found == idNameTable().nameOfNumber.constEnd())
        return QByteArray();
    return QByteArray(found->text, found->length);
}

QString Id::toString() const { return QString::fromUtf8(name()); }

QVariant Id::toSetting() const { return QVariant(toString()); }

Id Id::withPrefix(const char* prefix) const
{
    const QByteArray whole = QByteArray(prefix ? prefix : "") + name();
    return Id(whole.constData());
}

} // namespace Core
