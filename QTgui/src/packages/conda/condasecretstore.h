// The download account's password: the desktop's secret service, or where none answers a file that
// only the user may read, in the settings folder. Not the user name: that one is a plain setting.
#pragma once

#include <QString>

namespace CondaSecretStore {

// The file used where no secret service answers.
QString fallbackFileName();
// The stored password of key; empty when none.
QString read(const QString& key);
// Stores password under key; an empty password removes the entry. False when nothing could store it.
bool write(const QString& key, const QString& password);

} // namespace CondaSecretStore
