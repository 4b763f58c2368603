// A stand-in TKF viewer for the viewer-pipe tests: records its arguments and the messages it gets
// in the file named by FAKE_TKFVIEW_LOG, and answers each with the greeting.
// Not a viewer: it shows nothing. FAKE_TKFVIEW_RAW=1 sends the greeting without its length field.
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

namespace {

constexpr int LIFETIME_MS = 20000; // ends by itself when a test leaves it connected
const char* const GREETING = "ovs-accept-connect";

// Each line starts with the viewer's process id, so that a test tells two viewers apart.
void record(const QByteArray& line)
{
    QFile log(QString::fromLocal8Bit(qgetenv("FAKE_TKFVIEW_LOG")));
    if (log.open(QIODevice::Append))
        log.write(QByteArray::number(QCoreApplication::applicationPid()) + '\t' + line + '\n');
}

void greet(QLocalSocket& socket)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(7);
    if (qEnvironmentVariableIsSet("FAKE_TKFVIEW_RAW")) {
        out << quint16(18);
        out.writeRawData(GREETING, 18);
    } else {
        out << quint16(0) << QByteArray(GREETING);
        out.device()->seek(0);
        out << quint16(message.size() - 2);
    }
    socket.write(message);
    socket.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    record("start\t" + args.join(QLatin1Char('\t')).toLocal8Bit());
    QString server;
    for (const QString& arg : args)
        if (arg.startsWith(QLatin1String("-svrname=")))
            server = arg.mid(9);
    QLocalSocket socket;
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, &QCoreApplication::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, [&socket] {
        QDataStream in(&socket);
        in.setVersion(7);
        while (socket.bytesAvailable() > 2) {
            quint16 size = 0;
            QByteArray text;
            in >> size >> text;
            record("msg\t" + text);
            greet(socket);
        }
    });
    socket.connectToServer(server);
    if (!socket.waitForConnected(LIFETIME_MS))
        return 1;
    greet(socket);
    QTimer::singleShot(LIFETIME_MS, &app, &QCoreApplication::quit);
    return app.exec();
}
