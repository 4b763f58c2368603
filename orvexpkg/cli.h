// orvexpkg's front end: the command line, the home folder, the engine's set-up and one package
// command run through the package manager.
// Not the package work itself (QTgui/src/packages/orvexpkg/).
#pragma once

#include <QObject>
#include <QString>

namespace orvexpkg {

// Exit statuses: 1 for a refusal before the command runs, 2 for a command that reported an error.
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_COMMAND_FAILED = 2;

class CLI : public QObject
{
    Q_OBJECT
public:
    explicit CLI(QObject* parent = nullptr);
    // The whole run; the process's exit status.
    int run();
};

// The home folder when the command line names none: ORVEXHOME25, else the folder of the "orvex"
// program in extraDir or on PATH; "" (reported) when neither gives one.
QString findHomeDirectory(const QString& extraDir);

// Prints Qt's messages as "[Info] ", "[Warning] ", "[Critical] " and "[Fatal] " lines.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

} // namespace orvexpkg
