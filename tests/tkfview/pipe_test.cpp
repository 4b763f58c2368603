// The viewer pipe against a local server of the test that writes the desktop's frames: the
// greeting, commands in order, empty, cut and malformed frames, server names, a busy server,
// and a command string that converts and closes the viewer.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTest>

#include <fstream>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "appfixture.h"
#include "pipeclient.h"
#include "tkfstream.h"

namespace {

// Plays the desktop's side of the viewer pipe: a local server in the test process sends framed
// command strings, and the client under test answers each message with a greeting and passes on
// those that hold text. The same greeting is sent on connecting, so the tests count greetings to
// know how far the client has got. The first tests call the frame parser directly, the last one
// drives a whole viewer. GREETING is the size 0x12, 18, and its 18 characters with no count
// between them, so frame() cannot build it.
const QByteArray GREETING("\x00\x12ovs-accept-connect", 20);

// The desktop's frame: a 16-bit size, then a byte array, written with QDataStream version 7.
QByteArray frame(const QByteArray& text, bool null = false) {
    QByteArray body;
    QDataStream s(&body, QIODevice::WriteOnly);
    s.setVersion(7);
    // A null array is written with the count 0xFFFFFFFF and an empty one with 0, so the reader
    // meets two different byte patterns for a command without text.
    s << (null ? QByteArray() : text);
    QByteArray out;
    QDataStream o(&out, QIODevice::WriteOnly);
    o.setVersion(7);
    // The size covers the four count bytes too: the text x gives size 5, count 1 and one letter, 7
    // bytes in all.
    o << quint16(body.size());
    return out + body;
}

QString uniqueName() { return QStringLiteral("tkfview_test_%1_%2").arg(getpid()).arg(QRandomGenerator::global()->generate()); }

TEST(PipeFrames, ParsedFromABuffer) {
    struct {
        const char* name;
        QByteArray bytes;
        PipeFrame result;
        std::string message;
        // Bytes still in the buffer after the call. Only a complete message is taken out: with x
        // and yz together, the 7 bytes of the first go and 8 stay.
        int left;
    } cases[] = {
        {"one byte", QByteArray(1, 0), PipeFrame::NeedMore, "", 1},
        {"size too small for a count", QByteArray("\x00\x03\x00\x00\x00", 5), PipeFrame::Malformed, "", 5},
        {"count beyond the size", QByteArray("\x00\x05\x00\x00\x00\x09x", 7), PipeFrame::Malformed, "", 7},
        {"half a frame", frame("a.tkf -c=1").left(9), PipeFrame::NeedMore, "", 9},
        {"a message", frame("a.tkf -c=1"), PipeFrame::Message, "a.tkf -c=1", 0},
        {"two in one buffer", frame("x") + frame("yz"), PipeFrame::Message, "x", 8},
        {"a null array", frame("", true), PipeFrame::Message, "", 0},
        {"Latin-1 text", frame("caf\xe9"), PipeFrame::Message, "caf\xc3\xa9", 0},
    };
    for (auto& c : cases) {
        std::string message;
        EXPECT_EQ(tkfReadPipeFrame(c.bytes, message), c.result) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(c.bytes.size(), c.left) << c.name;
    }
    QByteArray big = frame(QByteArray(12000, 'a'));
    std::string message;
    ASSERT_EQ(tkfReadPipeFrame(big, message), PipeFrame::Message);
    EXPECT_EQ(message.size(), PIPE_MESSAGE_MAX);
    EXPECT_TRUE(big.isEmpty()) << "the rest of a cut message is not taken for a frame";
}

TEST(PipeFrames, ServerNames) {
    EXPECT_EQ(tkfPipeServerName("\\\\.\\pipe\\orvex_viewer_ab12cd"), "orvex_viewer_ab12cd");
    EXPECT_EQ(tkfPipeServerName("orvex_viewer_ab12cd"), "orvex_viewer_ab12cd");
    EXPECT_EQ(tkfPipeGreeting(), GREETING);
}

class Pipe : public testing::Test {
protected:
    void SetUp() override {
        name = uniqueName();
        ASSERT_TRUE(server.listen(name));
    }
    // Connects a client started with svrname and waits for its greeting.
    void connectClient(const std::string& svrname) {
        client = std::make_unique<ViewerPipeClient>(&receiver, [this](const std::string& c) { commands.push_back(c); });
        client->start(svrname);
        TKF_WAIT(server.hasPendingConnections() || peer);
        if (!peer) peer = server.nextPendingConnection();
        expectGreetings(1);
        EXPECT_TRUE(client->connected());
    }
    void expectGreetings(int n) {
        QByteArray want = GREETING.repeated(n);
        // Waits for at least n greetings but compares everything that has arrived, so a surplus
        // one fails too. Reading empties the socket, and each call counts only the answers since
        // the last.
        TKF_WAIT(peer->bytesAvailable() >= want.size());
        EXPECT_EQ(peer->readAll(), want);
    }
    void send(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }
    // The client has read every byte sent so far: none is left in the socket's send queue.
    bool clientHasRead() {
        int queued = -1;
        // Qt's own write buffer must be empty first, since bytes held there are not yet in the
        // kernel queue that SIOCOUTQ measures; a failed ioctl counts as not read.
        return peer->bytesToWrite() == 0 && ioctl(int(peer->socketDescriptor()), SIOCOUTQ, &queued) == 0 && queued == 0;
    }
    QString name;
    QLocalServer server;
    QObject receiver;
    std::vector<std::string> commands;
    // Its callback fills commands through the fixture. Being declared after commands, the client
    // is destroyed first and cannot call into a dead vector.
    std::unique_ptr<ViewerPipeClient> client;
    QLocalSocket* peer = nullptr;
};

TEST_F(Pipe, MessagesRunInOrderEachAnswered) {
    connectClient(name.toStdString());
    // Both frames go out in one write, so the client has to split them itself.
    send(frame("first.tkf -c=1") + frame("second.tkf -c=3"));
    expectGreetings(2);
    EXPECT_EQ(commands, (std::vector<std::string>{"first.tkf -c=1", "second.tkf -c=3"}));
}

TEST_F(Pipe, EmptyMessageIsAnsweredAndRunsNothing) {
    connectClient("\\\\.\\pipe\\" + name.toStdString());
    send(frame(""));
    expectGreetings(1);
    send(frame("", true));
    expectGreetings(1);
    EXPECT_TRUE(commands.empty());
}

TEST_F(Pipe, LongMessageIsCutAndMalformedFramesDropped) {
    connectClient(name.toStdString());
    send(frame(QByteArray(12000, 'a')));
    expectGreetings(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], std::string(PIPE_MESSAGE_MAX, 'a'));
    send(QByteArray("\x00\x05\x00\x00\x00\x09xyzzy", 11)); // a count that does not fit its size
    TKF_WAIT(clientHasRead()); // read on its own: the bytes read with a malformed frame are dropped
    send(frame("after.tkf"));
    // One greeting, for the valid frame alone: the malformed one is neither answered nor run,
    // which the count of two commands confirms.
    expectGreetings(1);
    EXPECT_EQ(commands.back(), "after.tkf");
    EXPECT_EQ(commands.size(), 2u);
}

TEST(PipeClient, NoServerOrABusyOneLeavesItUnconnected) {
    QObject receiver;
    ViewerPipeClient none(&receiver, [](const std::string&) {});
    none.start("no_such_server_" + uniqueName().toStdString());
    TKF_WAIT(none.finishedConnecting());
    EXPECT_FALSE(none.connected());

    // A server that accepts nobody and whose queue is full.
    const tkf::Folder folder("tkf-busy");
    std::string path = folder.path() + "s";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // With a backlog of 0 Linux still queues one connection; filler takes that place and is never
    // accepted, so the next connect finds no room.
    ASSERT_EQ(listen(fd, 0), 0);
    int filler = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ViewerPipeClient busy(&receiver, [](const std::string&) {}, 300);
    busy.start(path);
    // Giving up counts as finished. Both sockets stay open until then, as a closed listener would
    // refuse the client instead of being busy.
    TKF_WAIT(busy.finishedConnecting());
    EXPECT_FALSE(busy.connected());
    close(filler);
    close(fd);
}

TEST(PipeViewer, CommandStringConvertsAndCloses) {
    tkf::clearSettings();
    const tkf::Folder folder("tkf-pipe");
    const std::string& temp = folder.path();
    setenv("TEMP", temp.c_str(), 1);
    QLocalServer server;
    QString name = uniqueName();
    ASSERT_TRUE(server.listen(name));
    tkf::File shown(tkf::line(1, 1, 2, 2) + tkf::BEL);
    auto app = tkf::start({shown.path(), "-svrname=" + name.toStdString()});
    TKF_WAIT(server.hasPendingConnections());
    QLocalSocket* peer = server.nextPendingConnection();
    TKF_WAIT(peer->bytesAvailable() == qint64(GREETING.size()));
    peer->readAll();
    std::string copy = temp + "orvex_abc123.tkf";
    // The stream is a temporary, closed at the end of this statement, so the copy is complete on
    // disk before the command names it.
    std::ofstream(copy, std::ios::binary) << tkf::line(100, 200, 300, 400) + tkf::BEL;
    peer->write(frame(QByteArray::fromStdString(copy + " -c=1 -q")));
    peer->flush();
    // The window is hidden by -q, but app still exists, so its document can be examined below.
    TKF_WAIT(!app->window().isVisible());
    TKF_WAIT(peer->bytesAvailable() == qint64(GREETING.size())); // the answer to the command
    EXPECT_EQ(peer->readAll(), GREETING);
    EXPECT_EQ(app->document().path(), copy);
    // The command carries no -tmp; the copy in the TEMP folder is taken as temporary all the same.
    EXPECT_TRUE(app->document().temporary());
    std::ifstream eps(temp + "orvex_abc123.eps");
    std::string first;
    std::getline(eps, first);
    EXPECT_EQ(first, "%!PS-Adobe-3.0 EPSF-3.0");
    app.reset();
    EXPECT_NE(access(copy.c_str(), F_OK), 0) << "the temporary copy is removed at close";
    unsetenv("TEMP");
}

} // namespace
