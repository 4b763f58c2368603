// The desktop program's diagnostic log: levels switched on and off, and named engines that write
// the lines of the enabled levels; one basic file engine. Not the interpreter's engine log.
#pragma once

#include <QString>

#include <memory>

enum class LogLevel { Trace = 0x01, Debug = 0x02, Info = 0x04, Warning = 0x08, Error = 0x10, Critical = 0x20 };

class Logger
{
public:
    static constexpr int AllLevels = 0x3f;

    static Logger& instance();
    ~Logger();

    void enableAllLevels() { setEnabledLevels(AllLevels); }
    void disableAllLevels() { setEnabledLevels(0); }
    void setEnabledLevels(int levels);
    bool isEnabled(LogLevel level) const;

    // An engine under name that appends every enabled line to the file at path; false when the
    // file cannot be opened (a symbolic link, not a regular file, or another user's file in a
    // shared folder such as the temporary folder). A second engine of a name replaces the first.
    bool addBasicFileLoggerEngine(const QString& name, const QString& path);
    void removeLoggerEngine(const QString& name);

    void log(LogLevel level, const QString& message);
    void debug(const QString& message) { log(LogLevel::Debug, message); }
    void info(const QString& message) { log(LogLevel::Info, message); }

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger();
    struct Private;
    std::unique_ptr<Private> d;
};
