// The client end of the viewer pipe: connects to the desktop's local server, greets it, and
// hands every command string it receives to the GUI thread, one at a time, answering each with
// the greeting. Not the commands' effects: the frame runs them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QThread>

constexpr int PIPE_CONNECT_TIMEOUT_MS = 5000; // a server busy for longer leaves the viewer unconnected
constexpr int PIPE_FRAME_WAIT_MS = 2000;      // a frame whose bytes stop arriving this long is dropped
constexpr int PIPE_POLL_MS = 50;              // how often the reader looks at its stop flag
constexpr size_t PIPE_MESSAGE_MAX = 9999;     // bytes of a message kept; the rest is cut
constexpr const char* PIPE_GREETING = "ovs-accept-connect";
constexpr const char* PIPE_WINDOWS_PREFIX = "\\\\.\\pipe\\";

// The local server name for the "svrname=" option: without the Windows pipe prefix.
std::string tkfPipeServerName(const std::string& svrname);
// The greeting frame: a 2-byte big-endian length, then the text.
QByteArray tkfPipeGreeting();

enum class PipeFrame { NeedMore, Message, Malformed };
// Takes one frame (16-bit size, then a QDataStream byte array) from the front of buffer. A
// frame whose size does not match its byte count is malformed; the message is cut to
// PIPE_MESSAGE_MAX bytes. A malformed frame leaves the buffer as it was.
PipeFrame tkfReadPipeFrame(QByteArray& buffer, std::string& message);

class ViewerPipeClient {
public:
    using Handler = std::function<void(const std::string& command)>;

    // Commands run through handler on receiver's thread.
    ViewerPipeClient(QObject* receiver, Handler handler, int connectTimeoutMs = PIPE_CONNECT_TIMEOUT_MS);
    ~ViewerPipeClient(); // stops the reader and waits for it
    ViewerPipeClient(const ViewerPipeClient&) = delete;
    ViewerPipeClient& operator=(const ViewerPipeClient&) = delete;

    // Starts the reader thread, which connects to the server of svrname and greets it.
    void start(const std::string& svrname);
    bool connected() const { return shared_->connected; }
    bool finishedConnecting() const { return shared_->tried; }

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable done;
        uint64_t handled = 0;
        std::atomic<bool> stop{false}, connected{false}, tried{false};
    };
    void readerThread(std::string name);
    bool runOnGui(const std::string& command);

    QObject* receiver_;
    Handler handler_;
    int connectTimeoutMs_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::unique_ptr<QThread> reader_; // a QThread: the socket's connection retries need its event dispatcher
};
