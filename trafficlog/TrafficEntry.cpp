/*
 * Converts a traffic entry to one tab-separated line and back, and its outcome and direction to
 * keywords. Writing and reading share the keyword tables and the column order, so a change to
 * either also affects logs already on disk. Free text is escaped before the fields are joined and
 * unescaped after the split, which keeps a tab inside a value from shifting the columns. An empty
 * station, code or line field means not known.
 */
#include "trafficlog/TrafficEntry.h"

#include "base/HexText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <array>

namespace {

struct OutcomeRow {
    TrafficEntry::Outcome outcome;
    const char* keyword;
};

// These words are stored in the files: after a rename, fromLogLine turns down older lines that
// carry the old word. An outcome without a row is written as an empty field, and such a line
// cannot be read back.
constexpr std::array kOutcomes{
    OutcomeRow{TrafficEntry::Outcome::Sent, "sent"},
    OutcomeRow{TrafficEntry::Outcome::Decoded, "decoded"},
    OutcomeRow{TrafficEntry::Outcome::Confirmed, "confirmed"},
    OutcomeRow{TrafficEntry::Outcome::Refused, "refused"},
    OutcomeRow{TrafficEntry::Outcome::Exception, "exception"},
    OutcomeRow{TrafficEntry::Outcome::NoReply, "no-reply"},
    OutcomeRow{TrafficEntry::Outcome::CheckFailed, "check-failed"},
    OutcomeRow{TrafficEntry::Outcome::Late, "late"},
    OutcomeRow{TrafficEntry::Outcome::OtherStation, "other-station"},
    OutcomeRow{TrafficEntry::Outcome::Unexpected, "unexpected"},
    OutcomeRow{TrafficEntry::Outcome::Cancelled, "cancelled"},
    OutcomeRow{TrafficEntry::Outcome::Dropped, "dropped"},
    OutcomeRow{TrafficEntry::Outcome::WriteFailed, "write-failed"},
    OutcomeRow{TrafficEntry::Outcome::Note, "note"},
    OutcomeRow{TrafficEntry::Outcome::LogFull, "log-full"},
};

struct DirectionRow {
    TrafficEntry::Direction direction;
    const char* keyword;
};

constexpr std::array kDirections{
    DirectionRow{TrafficEntry::Direction::Sent, "tx"},
    DirectionRow{TrafficEntry::Direction::Received, "rx"},
    DirectionRow{TrafficEntry::Direction::Event, "ev"},
};

// The order is the file format. logHeaderLine spells out the same order by hand, and another
// column changes ColumnCount, so lines written before it no longer pass the count in fromLogLine.
enum Column { Time, Dir, Port, Device, Line, Station, Bytes, Outcome, Code, Value, Detail, ColumnCount };

// Working byte by byte is sound in UTF-8: the four characters replaced are ASCII and cannot occur
// inside a longer character.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    for (char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char next = field[++i];
        // Any other character after a backslash stands for itself, which also turns a doubled
        // backslash into one. A stored double backslash followed by t therefore gives a backslash
        // and a plain t, not a tab.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(out);
}

QByteArray timeText(const TrafficEntry& e)
{
    const QDateTime local = e.localTime();
    // The sign is added separately, so the division works on a positive number: -12600 s is 210
    // min, 3 h and 30 min, written "-03:30". Seconds beyond a whole minute are dropped.
    const int offset = std::abs(e.utcOffsetSec) / 60;
    return (local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (e.utcOffsetSec < 0 ? u'-' : u'+') +
            QStringLiteral("%1:%2")
                .arg(offset / 60, 2, 10, QLatin1Char('0'))
                .arg(offset % 60, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

std::optional<TrafficEntry::Direction> directionFromKeyword(const QByteArray& keyword)
{
    for (const DirectionRow& row : kDirections) {
        if (keyword == row.keyword)
            return row.direction;
    }
    return std::nullopt;
}

bool parseLineSettings(const QString& text, TrafficEntry& e)
{
    // The counterpart of lineSettingsText, which writes nothing for an unknown rate; the entry
    // keeps its defaults.
    if (text.isEmpty())
        return true;
    // Eight data bits are the only form accepted: "9600 8E1" gives 9600, the parity for E and 1
    // stop bit, while "9600 7E1" rejects the line.
    static const QRegularExpression form(QStringLiteral("^(\\d+) 8([NEO])([12])$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    e.baud = m.captured(1).toInt();
    e.parity = parityFromLetter(m.captured(2).at(0)).value_or(TrafficEntry::Parity::None);
    e.stopBits = m.captured(3).toInt();
    return true;
}

// An empty field leaves out at the caller's default of -1. A written "-1" fails, since toLogLine
// leaves unknown numbers empty.
bool parseOptionalInt(const QByteArray& field, int& out)
{
    if (field.isEmpty())
        return true;
    bool ok = false;
    out = field.toInt(&ok);
    return ok && out >= 0;
}

bool parseHex(const QByteArray& field, QByteArray& out)
{
    const QByteArray digits = QByteArray(field).replace(' ', QByteArray());
    // fromHex skips what is not a hex digit and pads an odd count, so its result alone shows no
    // error. Converting back does: "1" becomes "01" and no longer matches. Case is ignored, and an
    // empty field passes as no bytes.
    out = QByteArray::fromHex(digits);
    return out.toHex().compare(digits, Qt::CaseInsensitive) == 0;
}

} // namespace

// Keeps the instant and the offset apart, so entries compare by utcMs whatever the zone, and the
// wall time can still be rebuilt.
void TrafficEntry::stamp(const QDateTime& time)
{
    utcMs = time.toMSecsSinceEpoch();
    utcOffsetSec = time.offsetFromUtc();
}

QDateTime TrafficEntry::localTime() const
{
    // Uses the stored offset, not this computer's zone, so a log read elsewhere shows the wall
    // time of the place it was recorded.
    const QTimeZone zone(utcOffsetSec);
    if (zone.isValid())
        return QDateTime::fromMSecsSinceEpoch(utcMs, zone);
    // An offset past the +-14 h a zone may have (a log from elsewhere, or made by hand): the wall
    // time it stands for, on a UTC clock, rather than no time at all.
    return QDateTime::fromMSecsSinceEpoch(utcMs + qint64(utcOffsetSec) * 1000, QTimeZone::utc());
}

QString outcomeKeyword(TrafficEntry::Outcome outcome)
{
    for (const OutcomeRow& row : kOutcomes) {
        if (row.outcome == outcome)
            return QLatin1String(row.keyword);
    }
    return {};
}

std::optional<TrafficEntry::Outcome> outcomeFromKeyword(const QString& keyword)
{
    for (const OutcomeRow& row : kOutcomes) {
        if (keyword == QLatin1String(row.keyword))
            return row.outcome;
    }
    return std::nullopt;
}

QString directionKeyword(TrafficEntry::Direction direction)
{
    for (const DirectionRow& row : kDirections) {
        if (row.direction == direction)
            return QLatin1String(row.keyword);
    }
    return {};
}

QString lineSettingsText(const TrafficEntry& e)
{
    if (e.baud <= 0)
        return {};
    return QStringLiteral("%1 %2").arg(e.baud).arg(framingText(e.parity, e.stopBits));
}

// The title is a field of its own before the eleven names, so this line splits into twelve and
// fromLogLine would turn it down by count alone.
QByteArray logHeaderLine()
{
    return "# kt70tool traffic "
           "log\ttime\tdir\tport\tdevice\tline\tstation\tbytes\toutcome\tcode\tvalue\tdetail";
}

QByteArray toLogLine(const TrafficEntry& e)
{
    // Fields not set through escaped() are built from digits, keywords and fixed forms, so they
    // need no escaping.
    QList<QByteArray> fields(ColumnCount);
    fields[Time] = timeText(e);
    fields[Dir] = directionKeyword(e.direction).toLatin1();
    fields[Port] = escaped(e.port);
    fields[Device] = escaped(e.device);
    fields[Line] = lineSettingsText(e).toLatin1();
    fields[Station] = e.station >= 0 ? QByteArray::number(e.station) : QByteArray();
    fields[Bytes] = hexBytes(e.bytes).toLatin1();
    fields[Outcome] = outcomeKeyword(e.outcome).toLatin1();
    fields[Code] = e.exceptionCode >= 0 ? QByteArray::number(e.exceptionCode) : QByteArray();
    fields[Value] = escaped(e.value);
    fields[Detail] = escaped(e.detail);
    return fields.join('\t');
}

std::optional<TrafficEntry> fromLogLine(const QByteArray& line)
{
    // The split must come before unescaping: in the raw line a tab is always a separator.
    const QList<QByteArray> f = line.split('\t');
    if (f.size() != ColumnCount)
        return std::nullopt;
    TrafficEntry e;
    // The offset in the text stays with the parsed time, so stamp() below restores both utcMs and
    // utcOffsetSec. A time without an offset is taken as this computer's local time.
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(f[Time]), Qt::ISODateWithMs);
    const auto direction = directionFromKeyword(f[Dir]);
    const auto outcome = outcomeFromKeyword(QString::fromLatin1(f[Outcome]));
    if (!time.isValid() || !direction || !outcome)
        return std::nullopt;
    e.stamp(time);
    e.direction = *direction;
    e.outcome = *outcome;
    e.port = unescaped(f[Port]);
    e.device = unescaped(f[Device]);
    e.value = unescaped(f[Value]);
    e.detail = unescaped(f[Detail]);
    // These helpers write into e as they go; a failure returns nothing, so a half-filled entry
    // never reaches the caller.
    if (!parseLineSettings(QString::fromLatin1(f[Line]), e) || !parseOptionalInt(f[Station], e.station) ||
        !parseOptionalInt(f[Code], e.exceptionCode) || !parseHex(f[Bytes], e.bytes))
        return std::nullopt;
    return e;
}
