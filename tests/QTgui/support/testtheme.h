// Themes for tests: a theme file's text of chosen colours and flags, made the current theme.
// Not the shipped theme: tests that need it load "default" from the folder beside them.
#pragma once

#include "framework/utils/theme/theme.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaEnum>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>

// Makes the theme of colors (lines "Role=value" of the group Colors) with the flags in on set,
// every other flag false, the current theme.
inline void useTestTheme(const QByteArray& colors, std::initializer_list<Utils::Theme::Flag> on)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.orvextheme"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Colors]\n" + colors + "[Flags]\n");
    const QMetaEnum e = QMetaEnum::fromType<Utils::Theme::Flag>();
    for (int i = 0; i < e.keyCount(); ++i) {
        const bool set = std::find(on.begin(), on.end(), Utils::Theme::Flag(i)) != on.end();
        file.write(QByteArray(e.key(i)) + (set ? "=true\n" : "=false\n"));
    }
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    auto* theme = new Utils::Theme(QStringLiteral("test"));
    theme->readThemeFile(settings);
    Utils::setCurrentTheme(theme);
}
