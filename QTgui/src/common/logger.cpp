// The diagnostic log's levels and its file engines; lines are written and flushed one by one, so
// a crash loses nothing already logged. Not a rotation or size limit: the log lives for one run.
#include "common/logger.h"

#include "engine/orvex.h"

#include <QDateTime>
#include <QMap>
#include <QMutex>

#include <cstdio>

namespace {

// Lines pass a level mask and then go to each open file, all under one mutex, so lines from
// several threads do not mix. Nothing is written until a level is enabled and an engine added, as
// the mask starts at 0 and the map empty.
const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Critical: return "CRITICAL";
    }
    return "";
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

// The mutex guards both the mask and the map; take it before touching either.
struct Logger::Private {
    QMutex mutex;
    int levels = 0;
    QMap<QString, std::shared_ptr<FILE>> engines;
};

Logger& Logger::instance()
{
    static Logger logger;
    return logger;
}

Logger::Logger() : d(std::make_unique<Private>()) {}
Logger::~Logger() = default;

void Logger::setEnabledLevels(int levels)
{
    QMutexLocker lock(&d->mutex);
    d->levels = levels & AllLevels;
}

bool Logger::isEnabled(LogLevel level) const
{
    QMutexLocker lock(&d->mutex);
    return d->levels & int(level);
}

bool Logger::addBasicFileLoggerEngine(const QString& name, const QString& path)
{
    // Opened before the lock is taken, so a slow disk does not hold up threads that are logging.
    FILE* file = ORVEX_OpenLogFile(path.toLocal8Bit().constData(), 0);
    if (!file)
        return false;
    QMutexLocker lock(&d->mutex);
    // Replacing a name drops the old pointer, and its deleter closes that file.
    d->engines.insert(name, std::shared_ptr<FILE>(file, FileCloser()));
    return true;
}

void Logger::removeLoggerEngine(const QString& name)
{
    QMutexLocker lock(&d->mutex);
    d->engines.remove(name);
}

void Logger::log(LogLevel level, const QString& message)
{
    QMutexLocker lock(&d->mutex);
    // Tests the mask directly: isEnabled would lock the same non-recursive mutex again and
    // deadlock.
    if (!(d->levels & int(level)) || d->engines.isEmpty())
        return;
    // All three values go in with one arg call, so a %1 inside the message stays as it is.
    const QByteArray line = QStringLiteral("[%1] [%2] %3\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                                     QLatin1String(logLevelName(level)), message)
                                .toLocal8Bit();
    for (const std::shared_ptr<FILE>& file : d->engines) {
        std::fwrite(line.constData(), 1, size_t(line.size()), file.get());
        std::fflush(file.get());
    }
}
