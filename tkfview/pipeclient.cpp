// The viewer pipe over QLocalSocket. The socket lives on the reader thread only; commands go to
// the GUI thread as queued calls that the reader waits for, so they run one at a time in order.
// Frames from the pipe are outside input: sizes are checked before anything is taken.
// Not the server: the desktop environment serves the pipe.
#include "pipeclient.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QString>

namespace {

constexpr int PIPE_WRITE_WAIT_MS = 5000; // a greeting that cannot be written in this time is given up
constexpr uint32_t NULL_BYTE_ARRAY = 0xFFFFFFFFu; // QDataStream's count of a null byte array
constexpr int FRAME_HEADER = 6;                    // 16-bit frame size, 32-bit byte count

uint32_t bigEndian(const QByteArray& b, int at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

} // namespace

std::string tkfPipeServerName(const std::string& svrname) {
    std::string prefix = PIPE_WINDOWS_PREFIX;
    return svrname.compare(0, prefix.size(), prefix) == 0 ? svrname.substr(prefix.size()) : svrname;
}

QByteArray tkfPipeGreeting() {
    QByteArray text(PIPE_GREETING);
    QByteArray frame;
    frame.append(char(text.size() >> 8)).append(char(text.size() & 0xFF)).append(text);
    return frame;
}

PipeFrame tkfReadPipeFrame(QByteArray& buffer, std::string& message) {
    if (buffer.size() < 2) return PipeFrame::NeedMore;
    uint32_t size = bigEndian(buffer, 0, 2);
    if (size < 4) return PipeFrame::Malformed; // a byte array needs its count
    if (buffer.size() < FRAME_HEADER) return PipeFrame::NeedMore;
    uint32_t count = bigEndian(buffer, 2, 4);
    uint32_t bytes = count == NULL_BYTE_ARRAY ? 0 : count;
    if (size - 4 != bytes) return PipeFrame::Malformed;
    if (uint32_t(buffer.size()) < 2 + size) return PipeFrame::NeedMore;
    QByteArray text = buffer.mid(FRAME_HEADER, int(std::min<size_t>(bytes, PIPE_MESSAGE_MAX)));
    message = QString::fromLatin1(text).toStdString();
    buffer.remove(0, int(2 + size));
    return PipeFrame::Message;
}

ViewerPipeClient::ViewerPipeClient(QObject* receiver, Handler handler, int connectTimeoutMs)
    : receiver_(receiver), handler_(std::move(handler)), connectTimeoutMs_(connectTimeoutMs) {}

ViewerPipeClient::~ViewerPipeClient() {
    shared_->stop = true;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
    }
    shared_->done.notify_all();
    if (reader_) reader_->wait();
}

void ViewerPipeClient::start(const std::string& svrname) {
    if (reader_ || svrname.empty()) {
        shared_->tried = true;
        return;
    }
    reader_.reset(QThread::create([this, name = tkfPipeServerName(svrname)] { readerThread(name); }));
    reader_->start();
}

bool ViewerPipeClient::runOnGui(const std::string& command) {
    std::shared_ptr<Shared> shared = shared_;
    uint64_t target;
    {
        std::lock_guard<std::mutex> hold(shared->lock);
        target = shared->handled + 1;
    }
    Handler handler = handler_;
    QMetaObject::invokeMethod(
        receiver_,
        [shared, handler, command] {
            handler(command);
            {
                std::lock_guard<std::mutex> hold(shared->lock);
                ++shared->handled;
            }
            shared->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(shared->lock);
    shared->done.wait(hold, [&] { return shared->handled >= target || shared->stop; });
    return !shared->stop;
}

void ViewerPipeClient::readerThread(std::string name) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    bool ok = socket.waitForConnected(connectTimeoutMs_);
    shared_->connected = ok;
    shared_->tried = true;
    if (!ok) return; // a stand-alone viewer; there is no reconnection
    auto greet = [&socket] {
        socket.write(tkfPipeGreeting());
        socket.waitForBytesWritten(PIPE_WRITE_WAIT_MS);
    };
    greet();
    QByteArray buffer;
    QElapsedTimer sinceBytes;
    sinceBytes.start();
    while (!shared_->stop) {
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QLocalSocket::ConnectedState) return; // the server went away
            if (!socket.waitForReadyRead(PIPE_POLL_MS)) {
                if (!buffer.isEmpty() && sinceBytes.elapsed() > PIPE_FRAME_WAIT_MS) buffer.clear(); // a stalled frame
                continue;
            }
        }
        buffer += socket.readAll();
        sinceBytes.restart();
        for (;;) {
            std::string message;
            PipeFrame f = tkfReadPipeFrame(buffer, message);
            if (f == PipeFrame::NeedMore) break;
            if (f == PipeFrame::Malformed) {
                buffer.clear(); // no way to find the next frame's start
                break;
            }
            if (!message.empty() && !runOnGui(message)) return;
            greet();
        }
    }
}
