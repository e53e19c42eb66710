#include "trafficlog/MonitorLog.h"

#include "trafficlog/MonitorStamp.h"

#include <QFile>

void MonitorLog::add(const QDateTime& time, const QString& text)
{
    m_entries.append({time, text});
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

std::optional<LogError> MonitorLog::save(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return LogError::FileUnwritable;
    const QByteArray bytes = text(true).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return LogError::WriteFailed;
    return std::nullopt;
}
