// orvexpkg: installs, removes, lists, rebuilds and describes packages from a terminal.
// Not the package library: that lives with the desktop program's packages.
#include "cli.h"

#include <QCoreApplication>

#include <clocale>

int main(int argc, char** argv)
{
    qInstallMessageHandler(orvexpkg::messageHandler);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // numbers never follow the user's locale
    QCoreApplication::setApplicationName(QStringLiteral("ORVEX Package Manager (orvexpkg)"));
    QCoreApplication::setApplicationVersion(QString::number(ORVEX_VERSION_MAJOR));
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnex Systems"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tarnex.com"));
    orvexpkg::CLI cli;
    return cli.run();
}
