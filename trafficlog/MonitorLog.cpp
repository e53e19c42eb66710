/*
 * Keeps the monitor's latest entries with their times and turns them into text for showing or
 * saving. A save builds on text(true), so the file has the same line form as the stamped view.
 */
#include "trafficlog/MonitorLog.h"

#include "trafficlog/MonitorStamp.h"

#include "fileio/OutputFile.h"

void MonitorLog::add(const QDateTime& time, const QString& text)
{
    m_entries.append({time, text});
    // With the default cap, the 20001st entry pushes out the first.
    if (m_entries.size() > m_maxEntries)
        m_entries.remove(0, m_entries.size() - m_maxEntries);
}

QString MonitorLog::text(bool stamps) const
{
    QString all;
    for (const Entry& e : m_entries) {
        QString text = monitorEntryText(e.time, e.text, stamps);
        all += text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + QLatin1Char('\n');
    }
    return all;
}

std::optional<LogError> MonitorLog::save(const QString& path, QString* reason) const
{
    OutputFile file(path);
    const auto failed = [&](LogError error) {
        if (reason)
            *reason = file.error();
        return error;
    };
    // The first step that fails stops the rest, so the reason and failure kind read below belong
    // to that step.
    if (file.open() && file.write(text(true).toUtf8()) && file.commit())
        return std::nullopt;
    return failed(file.failure() == OutputFile::Failure::Open ? LogError::FileUnwritable
                                                              : LogError::WriteFailed);
}
