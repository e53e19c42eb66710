#pragma once

#include <QDateTime>
#include <QString>

// The monitor's time stamp: the local time with milliseconds and a space, "08:01:02.345 ", put
// before an entry whose own text follows unchanged.
QString monitorStamp(const QDateTime& localTime);
// The entry as the monitor shows it: stamped when stamps are on, its text alone when off.
QString monitorEntryText(const QDateTime& localTime, const QString& text, bool stamps);
