#include "sim/RequestLog.h"

bool RequestLog::open(const QString& path, QString* error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void RequestLog::write(std::chrono::milliseconds sinceStart, const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QString stamp = QStringLiteral("[%1] ").arg(double(sinceStart.count()) / 1000.0, 10, 'f', 3);
    m_file.write((stamp + text + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}
