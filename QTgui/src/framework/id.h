// Core::Id: a small number standing for a name registered once in the process-wide name table.
// Not persistent as a number: settings store an Id by its name (toSetting, fromSetting).
#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace Core {

class Id
{
public:
    Id() = default;
    Id(const char* name); // NOLINT: literals convert, as in Id("Global Context")

    static Id fromString(const QString& name);
    static Id fromSetting(const QVariant& variant);
    static Id fromUniqueIdentifier(uint64_t number) { return Id(number, 0); }

    QByteArray name() const;
    QString toString() const;
    QVariant toSetting() const;
    Id withPrefix(const char* prefix) const;

    bool isValid() const { return m_id != 0; }
    uint64_t uniqueIdentifier() const { return m_id; }

    friend bool operator==(Id a, Id b) { return a.m_id == b.m_id; }
    friend bool operator!=(Id a, Id b) { return a.m_id != b.m_id; }
    friend bool operator<(Id a, Id b) { return a.m_id < b.m_id; }

private:
    Id(uint64_t number, int) : m_id(number) {}
    static Id fromUtf8(const QByteArray& bytes);

    uint64_t m_id = 0; // 0: the invalid Id
};

inline uint qHash(Id id, uint seed = 0) { return ::qHash(id.uniqueIdentifier(), seed); }

// The number of name, registered on first use; length 0 means up to the terminating zero.
// A null or empty name fails the soft assertion "str && *str" and gives 0.
uint64_t registerIdName(const char* str, int length);

// The table's 28-bit hash of a name, its bytes taken as signed 8-bit values.
uint32_t idNameHash(const char* name, int length);

} // namespace Core

Q_DECLARE_METATYPE(Core::Id)
