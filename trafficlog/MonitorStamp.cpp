#include "trafficlog/MonitorStamp.h"

QString monitorStamp(const QDateTime& localTime)
{
    return localTime.toString(QStringLiteral("HH:mm:ss.zzz ")); // NOLINT: the trailing space is part of it
}

QString monitorEntryText(const QDateTime& localTime, const QString& text, bool stamps)
{
    return stamps ? monitorStamp(localTime) + text : text;
}
