/*
 * Splits each polled row into one reading per column, and derives the module's online state from
 * the row's outcome.
 */
#include "mqtt/PollPublisher.h"

#include <limits>

QString PollPublisher::moduleName(std::optional<quint16> moduleId, const QString& fallback)
{
    // Padded to four hex digits: 0x00AF becomes 00AF.
    return moduleId ? QStringLiteral("%1").arg(*moduleId, 4, 16, QLatin1Char('0')).toUpper() : fallback;
}

PollPublisher::PollPublisher(Clock& clock, const MqttSettings& settings, const QString& moduleName,
                             const QStringList& columns)
    : m_publisher(clock, settings), m_module(moduleName), m_columns(columns)
{
}

void PollPublisher::publish(const PollRow& row)
{
    const QString outcome = pollOutcomeName(row.outcome);
    // Stops at the shorter of the two lists, so a column without a value entry sends nothing.
    for (int i = 0; i < m_columns.size() && size_t(i) < row.values.size(); ++i) {
        const std::optional<double>& value = row.values[size_t(i)];
        // A column with a number is a good reading even in a row where another sensor failed.
        m_publisher.publishReading({m_module, m_columns[i],
                                    value ? *value : std::numeric_limits<double>::quiet_NaN(),
                                    QStringLiteral("°C"), value ? QStringLiteral("ok") : outcome, row.time});
    }
    const bool online = row.outcome != PollOutcome::NoReply;
    // m_online starts empty, so the first row always publishes a status. It follows the readings,
    // so that it includes this row's values.
    if (m_online != online) {
        m_online = online;
        m_publisher.publishStatus(m_module, online);
    }
}
