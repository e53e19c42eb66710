#include "ReadyLine.h"

#include <QRegularExpression>

QString ReadyLine::text() const
{
    const QString com = this->com > 0 ? QStringLiteral("COM%1 on ").arg(this->com) : QString();
    return QStringLiteral("kt70sim: serving %1%2 (link %3) at %4, station %5")
        .arg(com, device, link, line.text())
        .arg(station);
}

std::optional<ReadyLine> ReadyLine::parse(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^kt70sim: serving (?:COM(\d+) on )?(\S+) \(link (.+)\) at (\d+) 8([NOE])(1\.5|1|2), station (\d+)$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    ReadyLine r;
    r.com = m.captured(1).toInt();
    r.device = m.captured(2);
    r.link = m.captured(3);
    r.line.baud = m.captured(4).toUInt();
    const QChar parity = m.captured(5).at(0);
    r.line.parity = parity == QLatin1Char('O')   ? LineSettings::Parity::Odd
                    : parity == QLatin1Char('E') ? LineSettings::Parity::Even
                                                 : LineSettings::Parity::None;
    r.line.stopBits = *stopBitsFromText(m.captured(6));
    r.station = quint16(m.captured(7).toUInt());
    return r;
}
