// The interface through which interpreter callbacks reach the GUI thread, and the record of a
// waiting input request. Not the hooks that raise them (orvexthread.h).
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <memory>

#include "engine/orvex.h" // formatted_error

// A waiting key or line request. Both sides hold it, so the GUI's late answer never writes
// freed memory; the line travels in the record's own bytes and the hook copies it out.
struct InputRequest {
    std::atomic<int> answer{-1}; // a key's code or a line's byte count; -1 while unanswered
    int size = 0;                // room of the interpreter's buffer, terminator included
    QByteArray line;             // the answered line, at most size - 1 bytes
};
using InputRequestPtr = std::shared_ptr<InputRequest>;

class ExecuteCallbackInterface
{
public:
    virtual ~ExecuteCallbackInterface() = default;
    virtual void OrvexErrorOutputProc(char* text) = 0;
    virtual void OrvexFmtErrorOutputProc(const formatted_error* report) = 0;
    virtual void OrvexInputCharProc(int* answer) = 0;
    virtual void OrvexInputCharWaitProc(InputRequestPtr request) = 0;
    virtual void OrvexInputStringProc(InputRequestPtr request) = 0;
    virtual void OrvexGetCurposProc(int* answer) = 0;
    virtual void OrvexProgramOutput(QString output) = 0;
    virtual void OrvexInputCheckProc(int* ret) = 0;
    virtual void showErrorBox(QString title, QString msg) = 0;
};

Q_DECLARE_METATYPE(const formatted_error*)
Q_DECLARE_METATYPE(InputRequestPtr)
Q_DECLARE_METATYPE(int*)
Q_DECLARE_METATYPE(char*)
