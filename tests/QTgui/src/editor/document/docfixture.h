// The engine started once for the document tests (the scan needs a workspace), and files in a temporary folder.
// Not a test of its own.
#pragma once

#include "engine/orvex.h"

#include <QByteArray>
#include <QString>

WorkspaceHandle* documentEngine();
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);
// Clicks the button of the next message box that opens (a modal one runs its own loop).
void answerNextMessageBox(int button);
