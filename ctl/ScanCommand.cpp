/*
 * Asks the stations of a range for their ID one after another and lists those that answer. Answers
 * arrive by two ways: the result of each request goes into one list, while replies that the engine
 * reports as skipped or late go into a map. Once the line has settled the two are merged, sorted
 * by station and printed. If the port becomes unavailable, the scan stops without a list.
 */
#include "ctl/ScanCommand.h"

#include "ctl/Console.h"
#include "ctl/ProgressLine.h"
#include "ctl/Session.h"
#include "ctl/TextTable.h"

#include "device/Frame.h"
#include "device/ModbusException.h"
#include "device/RegisterMap.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

namespace {

const QString kJson = QStringLiteral("json");
const QString kStations = QStringLiteral("stations");
constexpr int kLastStation = 247;

struct Found {
    int station = 0;
    std::optional<quint16> id; // none when the station answered the ID read with an exception
};

// A gateway's answer for an address where no station answered it.
bool isGatewayException(quint8 code)
{
    // Without this distinction a scan through a gateway would list an empty address as a station
    // whenever the gateway answers for it.
    return code == quint8(ModbusException::GatewayPathUnavailable) ||
           code == quint8(ModbusException::GatewayTargetNoResponse);
}

QString idText(const Found& f)
{
    if (!f.id)
        return QStringLiteral("- (answered with an exception)");
    return moduleIdShown(*f.id);
}

// The stations heard so far, each once: a late reply may come from one also found in its own window.
int countFound(const QList<Found>& found, const QMap<int, quint16>& heard)
{
    // With stations 3 and 5 found and 5 and 7 heard, the count is 2 + 1 = 3.
    int count = int(found.size());
    for (auto it = heard.cbegin(); it != heard.cend(); ++it)
        count +=
            std::none_of(found.cbegin(), found.cend(), [&](const Found& f) { return f.station == it.key(); });
    return count;
}

void print(const QList<Found>& found, bool json)
{
    if (json) {
        QJsonArray list;
        // A station without an ID keeps its "id" key with the value null, so the objects all have
        // the same shape.
        for (const Found& f : found)
            list.append(QJsonObject{{QStringLiteral("station"), f.station},
                                    {QStringLiteral("id"), f.id ? QJsonValue(int(*f.id)) : QJsonValue()}});
        Console::out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
        return;
    }
    TextTable table({QStringLiteral("STATION"), QStringLiteral("ID")});
    for (const Found& f : found)
        table.addRow({QString::number(f.station), idText(f)});
    Console::out(table.text());
}

} // namespace

QList<QCommandLineOption> ScanCommand::options()
{
    return {
        {kJson, QStringLiteral("A JSON list of {\"station\": n, \"id\": n}.")},
        {kStations, QStringLiteral("Stations to try, e.g. 1-32 (default 1-247)."), QStringLiteral("range")},
    };
}

std::optional<ScanCommand::Range> ScanCommand::parseRange(const QString& text)
{
    // "1-32" gives both ends and "7" stands for the range 7 to 7. "-5" splits into an empty text
    // and "5", and the empty text then fails as a number.
    const QStringList ends = text.trimmed().split(QLatin1Char('-'));
    if (ends.size() > 2)
        return std::nullopt;
    bool okFirst = false, okLast = false;
    Range r;
    r.first = ends.front().trimmed().toInt(&okFirst);
    r.last = ends.size() == 2 ? ends.back().trimmed().toInt(&okLast) : r.first;
    // A single station has no second conversion, so its one result has to serve for both ends.
    okLast = ends.size() == 2 ? okLast : okFirst;
    // Together these tests hold both ends inside 1 to 247, because first may not exceed last.
    if (!okFirst || !okLast || r.first < 1 || r.last > kLastStation || r.first > r.last)
        return std::nullopt;
    return r;
}

ExitCode ScanCommand::run()
{
    Range range;
    if (m_invocation.isSet(kStations)) {
        const std::optional<Range> r = parseRange(m_invocation.value(kStations));
        if (!r) {
            Console::message(QStringLiteral("--stations takes a range inside 1-247 such as 1-32, not \"%1\"")
                                 .arg(m_invocation.value(kStations)));
            return ExitCode::UsageOrBadValue;
        }
        range = *r;
    }
    const Session::Opened opened = Session::openFrom(m_invocation);
    if (!opened.session)
        return opened.exit;
    return scanStations(*opened.session, range, m_invocation.isSet(kJson));
}

ExitCode ScanCommand::scanStations(Session& session, Range range, bool json)
{
    // A slow station's reply may come in the next station's window, or after the last one: it still
    // shows that the station is there, and the ID it carries.
    QMap<int, quint16> heard;
    // Takes only a read reply with exactly one word, the form an ID answer has, from a station
    // inside the range. If a station is heard more than once, its latest word replaces the earlier
    // one.
    const auto hear = [&](const QByteArray& bytes) {
        for (const Frame& f : Frame::checkedRepliesIn(bytes)) {
            const QVector<quint16> words = f.registers();
            if (f.function() == Frame::kReadHolding && words.size() == 1 && f.station() >= range.first &&
                f.station() <= range.last)
                heard.insert(f.station(), words.front());
        }
    };
    TransactionEngine& engine = session.engine();
    // Connected before the first request, since a reply signalled earlier would not be recorded.
    QObject::connect(&engine, &TransactionEngine::skipped, &engine, hear);
    QObject::connect(&engine, &TransactionEngine::late, &engine, hear);

    QList<Found> found;
    ProgressLine progress;
    for (int station = range.first; station <= range.last; ++station) {
        // Drawn before the request, so the line names the station being waited for. Stations heard
        // outside their own window are already in the count.
        progress.show(ProgressLine::scanText(station, range.last, countFound(found, heard)));
        // identifyBlocking() takes no station, so the session has to be moved first.
        session.moveTo(quint8(station));
        const ReadResult r = session.client().identifyBlocking();
        // An exception proves that a station is there even though its ID stays unknown, unless it
        // came from a gateway. An unavailable port ends the scan, as the remaining stations could
        // not be asked either. Other failures, such as silence, pass without a message and the
        // loop goes on.
        if (r.outcome.ok())
            found << Found{station,
                           r.find(Param::Id) ? std::optional<quint16>(r.find(Param::Id)->raw) : std::nullopt};
        else if (r.outcome.kind == Outcome::Kind::Exception && !isGatewayException(r.outcome.exceptionCode))
            found << Found{station, std::nullopt};
        else if (exitCodeFor(r.outcome) == ExitCode::PortUnavailable) {
            progress.end();
            Console::message(QStringLiteral("scan of %1: %2").arg(session.lineText(), describe(r.outcome)));
            return ExitCode::PortUnavailable;
        }
    }
    // Has to come before the merge: replies still owed on the line can add stations to the map
    // during this wait.
    engine.waitUntilSettled();
    progress.end();
    // A station present in both keeps the entry from its own window, even one that has no ID.
    for (auto it = heard.cbegin(); it != heard.cend(); ++it) {
        const bool listed =
            std::any_of(found.cbegin(), found.cend(), [&](const Found& f) { return f.station == it.key(); });
        if (!listed)
            found << Found{it.key(), it.value()};
    }
    // Merged stations were appended at the end: 2 and 9 followed by a late 5 become 2, 5, 9.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.station < b.station; });
    // Printed even when empty, so --json yields a valid document before the message and the
    // NoReply exit code.
    print(found, json);
    if (found.isEmpty()) {
        Console::message(QStringLiteral("no station %1-%2 answered on %3")
                             .arg(range.first)
                             .arg(range.last)
                             .arg(session.lineText()));
        return ExitCode::NoReply;
    }
    return ExitCode::Success;
}
