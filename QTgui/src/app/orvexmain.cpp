// The desktop program's start order: attributes, application and its names, crash dumps, the page
// areas and the main window, the release feed and the update checker, the event loop.
// Not the window's construction (mainwindow.cpp).
#include "app/orvexmain.h"

#include "app/mainwindow.h"
#include "app/pageareas.h"
#include "app/updatechecker.h"
#include "common/breakpadqt.h"

#include <QApplication>

#include <cstring>

namespace {

struct StartOption {
    const char* argument;
    Qt::ApplicationAttribute attribute;
};

const StartOption START_OPTIONS[] = {
    {"-gles", Qt::AA_UseOpenGLES},
    {"-software", Qt::AA_UseSoftwareOpenGL},
    {"-desktop", Qt::AA_UseDesktopOpenGL},
    {"-no-scaling", Qt::AA_DisableHighDpiScaling},
};
const char* const DEVELOP_OPTION = "-develop";

const char* const ORGANISATION_NAME = "Tarnex Systems";
const char* const ORGANISATION_DOMAIN = "orvex.org";
const char* const RELEASE_FEED_HOST = "https://www.orvex.org";

} // namespace

StartOptions mainStartOptions(int argc, char** argv)
{
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String(DEVELOP_OPTION)) {
            options.developFeed = true;
            continue;
        }
        for (const StartOption& option : START_OPTIONS)
            if (argument == QLatin1String(option.argument)) {
                options.attributes.append(option.attribute);
                break;
            }
    }
    return options;
}

QString mainReleaseFeed(bool developFeed)
{
    return QLatin1String(RELEASE_FEED_HOST)
           + QStringLiteral("%1/updates/win/orvex/%2/appcast.xml")
                 .arg(developFeed ? QStringLiteral("/develop") : QString())
                 .arg(ORVEX_VERSION_MAJOR);
}

int orvexMain(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const StartOptions options = mainStartOptions(argc, argv);
    for (Qt::ApplicationAttribute attribute : options.attributes)
        QApplication::setAttribute(attribute);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEX"));
    QApplication::setApplicationVersion(QString::number(ORVEX_VERSION_MAJOR));
    QApplication::setOrganizationName(QLatin1String(ORGANISATION_NAME));
    QApplication::setOrganizationDomain(QLatin1String(ORGANISATION_DOMAIN));
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    BreakpadQt::instance().setDumpPath(QStringLiteral("tmp"));
    BreakpadQt::instance().setReporter(QStringLiteral("reporter"));
    registerPageAreas();
    int result = 0;
    {
        MainWindow window(QApplication::arguments());
        window.setAppcastUrl(mainReleaseFeed(options.developFeed));
        window.show();
        win_sparkle_set_appcast_url(window.appcastUrl().toUtf8().constData());
        win_sparkle_init();
        result = QApplication::exec();
        win_sparkle_cleanup();
    }
    return result;
}
