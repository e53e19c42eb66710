#include "trafficlog/TrafficLog.h"

#include "base/Clock.h"
#include "base/Timer.h"

#include "fileio/OutputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <unistd.h>

namespace {

const QString kFilePattern = QStringLiteral("traffic-*.log");
const QString kDateForm = QStringLiteral("yyyy-MM-dd");

QDate dateOfFile(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^traffic-(\\d{4}-\\d{2}-\\d{2})\\.log$"));
    const QRegularExpressionMatch m = form.match(name);
    return m.hasMatch() ? QDate::fromString(m.captured(1), kDateForm) : QDate();
}

// A run that crashed while writing leaves a line without its end.
bool endsInsideALine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return false;
    char last = 0;
    return file.getChar(&last) && last != '\n';
}

} // namespace

QString TrafficLog::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/traffic");
}

QString TrafficLog::fileNameFor(QDate day)
{
    return QStringLiteral("traffic-%1.log").arg(day.toString(kDateForm));
}

TrafficLog::TrafficLog(Clock& clock, Options options, QObject* parent)
    : QObject(parent), m_clock(clock), m_options(std::move(options))
{
    m_options.keepDays = std::max(1, m_options.keepDays);
}

TrafficLog::~TrafficLog() = default;

QDateTime TrafficLog::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTime();
}

void TrafficLog::start()
{
    if (m_started)
        return;
    m_started = true;
    m_day = now().date();
    if (!m_options.file.isEmpty())
        return;
    m_folderOk = QDir().mkpath(m_options.folder) && QFileInfo(m_options.folder).isWritable();
    if (!m_folderOk) {
        report(LogError::FolderUnwritable, m_options.folder);
        return;
    }
    deleteOldFiles();
    m_dayTimer = m_clock.createTimer();
    connect(m_dayTimer.get(), &Timer::Tick, this, &TrafficLog::onDayCheck);
    m_dayTimer->setInterval(int(kDayCheck.count()));
    m_dayTimer->setEnabled(true);
}

void TrafficLog::setKeepDays(int days)
{
    m_options.keepDays = std::max(1, days);
    if (m_started && m_folderOk && m_options.file.isEmpty())
        deleteOldFiles();
}

QString TrafficLog::currentPath() const
{
    if (!m_options.file.isEmpty())
        return m_options.file;
    return QDir(m_options.folder).filePath(fileNameFor(m_started ? m_day : now().date()));
}

void TrafficLog::append(TrafficEntry entry)
{
    start();
    if (!m_enabled || !m_folderOk)
        return;
    const QDateTime time = now();
    if (!entry.stamped())
        entry.stamp(time);
    if (time.date() != m_day)
        rollOver(time.date());
    if (!m_file.isOpen() && !m_full && !openFile())
        return;
    if (m_full)
        return;
    const QByteArray line = toLogLine(entry) + '\n';
    if (m_file.size() + line.size() > m_options.maxFileBytes) {
        TrafficEntry full;
        full.stamp(time);
        full.outcome = TrafficEntry::Outcome::LogFull;
        full.detail = QStringLiteral("size cap %1 bytes reached").arg(m_options.maxFileBytes);
        write(toLogLine(full) + '\n');
        m_full = true;
        report(LogError::LogFull, m_path);
        return;
    }
    write(line);
}

void TrafficLog::onDayCheck()
{
    const QDate today = now().date();
    if (today != m_day)
        rollOver(today);
}

void TrafficLog::rollOver(QDate day)
{
    m_day = day;
    if (!m_options.file.isEmpty())
        return;
    m_file.close();
    m_full = false;
    m_lineCut = false;
    m_reported.erase(LogError::LogFull);
    deleteOldFiles();
}

void TrafficLog::deleteOldFiles()
{
    const QDate oldestKept = m_day.addDays(1 - m_options.keepDays);
    QDir dir(m_options.folder);
    for (const QString& name : dir.entryList({kFilePattern}, QDir::Files | QDir::System)) {
        const QDate day = dateOfFile(name);
        if (day.isValid() && day < oldestKept)
            dir.remove(name);
    }
}

bool TrafficLog::openFile()
{
    // A FIFO without a reader or a device that takes nothing is refused here rather than waited on.
    const QString path = currentPath();
    QString reason;
    OutputFile::Failure failure = OutputFile::Failure::Open;
    const int fd = OutputFile::openForAppend(path, &reason, &failure);
    if (fd < 0 || !m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        // A device that takes nothing (/dev/full) fails as a full disk does.
        report(failure == OutputFile::Failure::Write ? LogError::WriteFailed : LogError::FileUnwritable,
               path + QStringLiteral(" (") + reason + u')');
        return false;
    }
    m_path = path;
    if (m_file.size() >= m_options.maxFileBytes) {
        // Full before this run wrote a line: said once, whether or not an earlier run said so.
        m_full = true;
        report(LogError::LogFull, path);
    } else if (m_file.size() == 0) {
        write(logHeaderLine() + '\n');
    } else {
        m_lineCut = m_lineCut || endsInsideALine(path);
    }
    // A header that could not be written closed the file again (a disk full from the start).
    return m_file.isOpen();
}

void TrafficLog::write(const QByteArray& line)
{
    // A line end first ends whatever part of a line a failed write left, so that only that one
    // line is lost to the reader.
    const QByteArray bytes = m_lineCut ? '\n' + line : line;
    const bool ok = m_file.write(bytes) == bytes.size() && m_file.flush();
    m_lineCut = !ok;
    if (!ok) {
        // Whatever stayed in the buffer would come out later in the middle of another line.
        m_file.close();
        report(LogError::WriteFailed, m_path);
    }
}

void TrafficLog::report(LogError error, const QString& path)
{
    if (m_reported.count(error))
        return;
    m_reported.insert(error);
    emit problem(error, describe(error, path));
}
