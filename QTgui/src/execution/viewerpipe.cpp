// The viewer pipe: the local server that started TKF viewers connect to, its messages, and the
// interpreter hook of showpqg that starts a viewer or hands it a file.
// Not the viewer itself, a program of its own.
#include "common/guiutils.h"
#include "engine/orvexhost.h"
#include "execution/commandaction.h"

#include "execution/hostinterfaces.h"
#include "execution/orvexthread.h"
#include "framework/objectregistry.h"
#include "preferences/preferencesdata.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int PIPE_STREAM_VERSION = 7;   // the viewer's QDataStream version
constexpr int SERVER_TAIL_LENGTH = 16;   // random characters of the server name
constexpr int ACK_POLLS = 502;           // about five seconds of 10 ms waits for the greeting
constexpr unsigned long ACK_POLL_MS = 10;
constexpr int WRITE_WAIT_MS = 30000;
constexpr int RAW_GREETING_BYTES = 18;   // the greeting without its 32-bit length
const char* const GREETING = "ovs-accept-connect";
const char* const VIEWER_SERVER_PREFIX = "orvex_viewer_";
constexpr time_t ENDED_SERVER_MIN_AGE_S = 60; // a younger socket file is never taken for a left one
constexpr int VIEWER_SERVER_ATTEMPTS = 8;         // fresh names tried while a name is taken


// Drawn from the system's generator, so that another user cannot guess the name.
QString unguessableTail()
{
    static const char alnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString tail;
    for (int i = 0; i < SERVER_TAIL_LENGTH; ++i)
        tail += QLatin1Char(alnum[QRandomGenerator::system()->bounded(62)]);
    return tail;
}

// A viewer is a plain program name in the home folder.
bool plainProgramName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String("..") && name != QLatin1String(".");
}

bool copyFileInto(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = in.readAll();
    return in.error() == QFileDevice::NoError && out.write(bytes) == bytes.size() && out.flush();
}

int viewerHook(const char* file, const char* options)
{
    return CommandAction::instance()->viewTkfGraphicsFile(file, options);
}

} // namespace

void CommandAction::installViewerHook() { ORVEX_SetViewerHook(viewerHook); }

// A socket file of ours that refuses a connection has no server any more; a live server (even a
// busy one) is left alone, and drops the probe's connection as one that no viewer start awaits.
// A file bound within the last minute may be a server between its bind and its listen: kept.
void CommandAction::removeEndedViewerServers()
{
    const QDir temp(runFilesFolder());
    const QStringList names = temp.entryList({QLatin1String(VIEWER_SERVER_PREFIX) + QLatin1Char('*')}, QDir::System);
    const time_t bornBefore = std::time(nullptr) - ENDED_SERVER_MIN_AGE_S;
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(temp.filePath(name));
        struct stat st{};
        sockaddr_un address{};
        if (lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != getuid()
            || st.st_mtime > bornBefore || size_t(path.size()) >= sizeof address.sun_path)
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return;
        const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            && errno == ECONNREFUSED;
        ::close(probe);
        if (refused)
            unlink(path.constData());
    }
}

void CommandAction::openViewerServer()
{
    removeEndedViewerServers();
    viewerServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString folder = runFilesFolder();
    // A name taken is tried again with a new tail; any other failure (a folder whose path is too
    // long for a socket, no right to create) will not go away by retrying.
    for (int attempt = 0; attempt < VIEWER_SERVER_ATTEMPTS; ++attempt) {
        viewerServerName = folder + QLatin1String(VIEWER_SERVER_PREFIX) + unguessableTail();
        if (viewerServer->listen(viewerServerName))
            return;
        if (viewerServer->serverError() != QAbstractSocket::AddressInUseError)
            break;
    }
    std::fprintf(stderr, "Warning: the graphics viewer cannot be reached: %s (%s)\n",
                 viewerServer->errorString().toLocal8Bit().constData(), QFile::encodeName(viewerServerName).constData());
    viewerServerName.clear();
}

// Only a connection that a viewer start is waiting for becomes the current one.
void CommandAction::acceptTkfviewConnection()
{
    while (QLocalSocket* socket = viewerServer->nextPendingConnection()) {
        if (!viewerStartPending.exchange(false)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (viewerSocket) { // the replaced viewer is let go; its disconnected deletes only its own socket
            disconnect(viewerSocket, &QLocalSocket::readyRead, this, &CommandAction::readTkfviewData);
            viewerSocket->disconnectFromServer();
        }
        viewerSocket = socket;
        viewerBlockSize = 0;
        connect(socket, &QLocalSocket::readyRead, this, &CommandAction::readTkfviewData);
        connect(socket, &QLocalSocket::disconnected, this, &CommandAction::deleteSocket);
    }
}

void CommandAction::readTkfviewData()
{
    if (!viewerSocket)
        return;
    QDataStream in(viewerSocket);
    in.setVersion(PIPE_STREAM_VERSION);
    if (viewerBlockSize == 0) {
        if (viewerSocket->bytesAvailable() < qint64(sizeof(quint16)))
            return;
        in >> viewerBlockSize;
    }
    if (in.atEnd())
        return;
    const qint64 available = viewerSocket->bytesAvailable();
    QByteArray text;
    in >> text;
    const bool raw = available == RAW_GREETING_BYTES && text.isEmpty() && viewerSocket->bytesAvailable() == 0;
    if (text == GREETING || raw)
        viewerAcknowledged.store(true);
    viewerBlockSize = 0;
}

void CommandAction::sendTkfviewData(QString arguments)
{
    if (!viewerSocket || !viewerSocket->isOpen())
        return;
    viewerSocket->flush();
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(PIPE_STREAM_VERSION);
    out << quint16(0) << arguments.toLatin1();
    out.device()->seek(0);
    out << quint16(message.size() - int(sizeof(quint16)));
    viewerSocket->write(message);
    viewerSocket->waitForBytesWritten(WRITE_WAIT_MS);
    viewerSocket->flush();
}

// A late disconnected of a replaced viewer drops only its own socket.
void CommandAction::deleteSocket()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        socket = viewerSocket;
    if (!socket)
        return;
    socket->deleteLater();
    if (socket == viewerSocket)
        viewerSocket = nullptr;
}

int CommandAction::viewTkfGraphicsFile(const char* file, const char* options)
{
    PreferencesData& prefs = PreferencesData::instance();
    QString fileName = prefs.toUnicode(file ? file : "");
    if (fileName.isEmpty())
        fileName = QStringLiteral("graphic.tkf");
    const QString optionText = prefs.toUnicode(options ? options : "");
    QStringList args = optionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString program = args.size() > 1 ? args.takeFirst() : optionText.trimmed();
    bool newViewer = false;
    if (!args.removeAll(QStringLiteral("s")))
        newViewer = args.removeAll(QStringLiteral("m")) > 0;

    const QString path = homeDirectory() + program;
    if (!plainProgramName(program) || !QFileInfo(path).isFile()) {
        if (OrvexThread* thread = OrvexThread::current())
            thread->emitShowErrorBox(orvexTitle(), tr("Viewer executable could not be located at: ") + path);
        return 1;
    }
    fileName = temporaryViewerCopy(fileName, args);
    QCoreApplication::processEvents();
    args.prepend(fileName);
    auto* window = registeredInterface<MainWindowInterface>();
    args.append(QStringLiteral("-cwd=") + (window ? window->workingDirectoryText() : QDir::currentPath()));
    if (!newViewer && viewerSocket && viewerSocket->isOpen()) {
        viewerAcknowledged.store(false);
        emit tkfviewDataReadyToSend(args.join(QLatin1Char(' ')));
    } else {
        startViewer(path, args);
    }
    for (int i = 0; i < ACK_POLLS && !viewerAcknowledged.load(); ++i) {
        QThread::msleep(ACK_POLL_MS);
        QCoreApplication::processEvents();
    }
    return 0;
}

// The copy that the viewer may delete: a new file created exclusively in the temporary folder.
QString CommandAction::temporaryViewerCopy(const QString& fileName, QStringList& args)
{
    const bool hasFolder = fileName.contains(QLatin1Char('\\')) || fileName.contains(QLatin1Char('/'))
                           || fileName.contains(QLatin1Char(':'));
    const QString source = hasFolder ? fileName : QDir::currentPath() + QDir::separator() + fileName;
    const QString copy = createTempFile(QStringLiteral("orvex_"), QStringLiteral(".tkf"));
    if (!copy.isEmpty() && copyFileInto(source, copy)) {
        args.append(QStringLiteral("-tmp"));
        return copy;
    }
    if (!copy.isEmpty())
        QFile::remove(copy);
    if (OrvexThread* thread = OrvexThread::current())
        thread->emitShowErrorBox(orvexTitle(), tr("Could not create temporary graphics file from original."));
    return fileName;
}

void CommandAction::startViewer(const QString& path, QStringList args)
{
    auto* process = new QProcess();
    // The temporary copy is the viewer's to delete; a viewer that never starts leaves it to us.
    const QString copy = args.contains(QStringLiteral("-tmp")) ? args.value(0) : QString();
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, process, [process, copy](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (!copy.isEmpty())
            QFile::remove(copy);
        process->deleteLater();
    });
    args.append(QStringLiteral("-svrname=") + viewerServerName);
    viewerAcknowledged.store(false);
    viewerStartPending.store(true);
    process->start(path, args, QIODevice::ReadWrite);
}
