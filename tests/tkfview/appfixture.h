// What the viewer's Qt tests share: the settings cleared, the viewer started in-process with
// arguments, and mouse events with explicit buttons. Not a test of its own.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "viewerapp.h"

// Waits (processing events) until cond holds; a failure of the test when it never does within a
// time generous enough for a loaded machine.
constexpr int TKF_WAIT_MS = 30000;
#define TKF_WAIT(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, TKF_WAIT_MS)) << #cond

namespace tkf {

inline void clearSettings() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnex"), QStringLiteral("tkfview"));
    s.clear();
    s.sync();
}

inline std::unique_ptr<CTkfviewApp> start(std::vector<std::string> args) {
    args.insert(args.begin(), "tkfview");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    auto app = std::make_unique<CTkfviewApp>();
    EXPECT_TRUE(app->InitInstance(static_cast<int>(argv.size()), argv.data()));
    return app;
}

inline void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A left-button drag from a to b.
inline void drag(QWidget* w, QPoint a, QPoint b) {
    mouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

} // namespace tkf
