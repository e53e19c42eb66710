#include "sim/ReadyLine.h"

#include <QRegularExpression>

namespace {

QString servedText(quint16 station, const QList<quint16>& stations)
{
    if (stations.size() <= 1)
        return QStringLiteral("station %1").arg(station);
    QStringList numbers;
    for (quint16 s : stations)
        numbers << QString::number(s);
    return QStringLiteral("stations ") + numbers.join(QLatin1Char(','));
}

} // namespace

QString ReadyLine::networkText(const QString& addresses) const
{
    return QStringLiteral("kt70sim: listening on %1 at %2, %3")
        .arg(addresses, line.text(), servedText(station, stations));
}

QString ReadyLine::text() const
{
    const QString com = this->com > 0 ? QStringLiteral("COM%1 on ").arg(this->com) : QString();
    const QString served = servedText(station, stations);
    return QStringLiteral("kt70sim: serving %1%2 (link %3) at %4, %5")
        .arg(com, device, link, line.text(), served);
}

QStringList ReadyLine::addressesIn(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^kt70sim: listening on ((?:\S+://\S+ ?)+) at )"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    return m.hasMatch() ? m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
}

std::optional<ReadyLine> ReadyLine::parse(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^kt70sim: (?:serving (?:COM(\d+) on )?(\S+) \(link (.+)\)|listening on ((?:\S+://\S+ ?)+)) at (\d+) 8([NOE])(1\.5|1|2), stations? ([\d,]+)$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    ReadyLine r;
    r.com = m.captured(1).toInt();
    r.device = m.captured(2);
    r.link = m.captured(3);
    r.line.baud = m.captured(5).toUInt();
    r.line.parity = parityFromLetter(m.captured(6).at(0)).value_or(Parity::None);
    r.line.stopBits = *stopBitsFromText(m.captured(7));
    for (const QString& n : m.captured(8).split(QLatin1Char(','), Qt::SkipEmptyParts))
        r.stations << quint16(n.toUInt());
    if (r.stations.isEmpty())
        return std::nullopt;
    r.station = r.stations.first();
    if (r.stations.size() == 1)
        r.stations.clear();
    return r;
}
