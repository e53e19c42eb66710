/*
 * Turns the "#" lines of a poll record into history events for the runs that ended with verdicts.
 * read gathers one run's header and verdicts in a Block until the next run's header or the end of
 * the file; flush then treats it as a chamber or a soak run, and the events go out through the
 * take callback. Each carries a source key made from the run's start and the module, by which the
 * store can tell a run it holds already.
 */
#include "history/PollRecordSource.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

const QString kVerdictPrefix = QStringLiteral("# verdict: ");

// One run's block of a record: its header lines and its verdict lines.
struct Block {
    QHash<QString, QString> header;
    QStringList verdicts;
};

// What all events of a run share. A header line that is missing gives an empty field, not a
// failure.
HistoryEvent baseEvent(const Block& b, const QString& path, const QString& digest)
{
    HistoryEvent e;
    e.time = QDateTime::fromString(b.header.value(QStringLiteral("started")), Qt::ISODateWithMs);
    // "kt70ctl 1.2" gives the tool and its version; value(1) is empty when there is no second
    // word.
    const QStringList tool = b.header.value(QStringLiteral("tool")).split(QLatin1Char(' '));
    e.tool = tool.value(0);
    e.toolVersion = tool.value(1);
    e.line = QStringLiteral("%1 %2 %3")
                 .arg(b.header.value(QStringLiteral("port")), b.header.value(QStringLiteral("baud")),
                      b.header.value(QStringLiteral("framing")));
    e.filePath = path;
    e.fileSha256 = digest;
    return e;
}

// "station 3 (ID 23100): FAIL: ch1 mean error ..." per module of a chamber run.
void chamberEvents(const Block& b, const QString& path, const QString& digest,
                   const HistorySource::Take& take)
{
    // "station 3 (ID 23100): FAIL: ch1 mean error" gives 3, 23100, FAIL and the rest. The verdict
    // group is lazy, so it ends at the first colon, and the text after it may be absent.
    static const QRegularExpression line(
        QStringLiteral(R"(^station (\d+) \(ID (\d+)\): ([A-Z ]+?)(?:: (.*))?$)"));
    for (const QString& v : b.verdicts) {
        const QRegularExpressionMatch m = line.match(v);
        if (!m.hasMatch())
            continue;
        HistoryEvent e = baseEvent(b, path, digest);
        e.kind = HistoryKind::ChamberRun;
        e.moduleId = quint16(m.captured(2).toUInt());
        const int station = m.captured(1).toInt();
        const QString verdict = m.captured(3);
        // Another word in capitals still gives an event, with an empty verdict.
        const bool known = verdict == QLatin1String("PASS") || verdict == QLatin1String("FAIL") ||
                           verdict == QLatin1String("NOT JUDGED");
        e.verdict = known ? verdict : QString();
        // The text from the file goes in last, so a percent sign in it is not taken for a
        // placeholder.
        e.summary = QStringLiteral("station %1%2")
                        .arg(station)
                        .arg(m.captured(4).isEmpty() ? QString() : QStringLiteral(": ") + m.captured(4));
        e.line += QStringLiteral(" station %1").arg(station);
        e.detail = QJsonObject{{QStringLiteral("station"), station}};
        e.sourceKey = recordSourceKey(b.header.value(QStringLiteral("started")), station, e.moduleId);
        take(e);
    }
}

// "PASS" or "FAIL", then the first failure and the counts, for the one module of a soak run.
void soakEvent(const Block& b, const QString& path, const QString& digest, const HistorySource::Take& take)
{
    // A soak run's verdict lines name no module, so the ID has to come from the header; without a
    // readable one, or without PASS or FAIL first, the run gives no event.
    const std::optional<quint16> id = parseModuleId(b.header.value(QStringLiteral("module-id")));
    const QString verdict = b.verdicts.value(0);
    if (!id || (verdict != QLatin1String("PASS") && verdict != QLatin1String("FAIL")))
        return;
    HistoryEvent e = baseEvent(b, path, digest);
    e.kind = HistoryKind::SoakRun;
    e.moduleId = *id;
    e.verdict = verdict;
    e.summary = b.verdicts.mid(1).join(QStringLiteral("; "));
    if (b.header.contains(QStringLiteral("station")))
        e.line += QStringLiteral(" station %1").arg(b.header.value(QStringLiteral("station")));
    // The station part of the key is 0 even when the header names a station, so start and module
    // alone identify a soak run.
    e.sourceKey = recordSourceKey(b.header.value(QStringLiteral("started")), 0, e.moduleId);
    take(e);
}

// The first verdict line decides how the whole block is read. A block without verdicts gives
// nothing, which also covers the empty one flushed at the file's first header.
void flush(const Block& b, const QString& path, const QString& digest, const HistorySource::Take& take)
{
    if (b.verdicts.isEmpty())
        return;
    if (b.verdicts.first().startsWith(QLatin1String("station ")))
        chamberEvents(b, path, digest, take);
    else
        soakEvent(b, path, digest, take);
}

} // namespace

bool PollRecordSource::accepts(const QString&, const QByteArray& head) const
{
    return head.startsWith("# tool: ");
}

bool PollRecordSource::read(const QString& path, const QString& digest, const Take& take,
                            QString* error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    Block block;
    // True from a run's "# tool: " line to the next line without "#". A new run is recognised only
    // when it is false, so a second tool line inside one header does not split the run.
    bool inHeader = false;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (!raw.startsWith('#')) {
            inHeader = false; // a row: only its count would matter, and nothing here needs it
            continue;
        }
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(kVerdictPrefix)) {
            block.verdicts << line.mid(kVerdictPrefix.size());
            continue;
        }
        if (line.startsWith(QLatin1String("# tool: ")) && !inHeader) {
            flush(block, path, digest, take); // a run appended: the one before is complete
            block = Block();
            inHeader = true;
        }
        // "# port: COM3" has its colon at 6, giving the key "port" and the value "COM3". Only the
        // first ": " splits, and a position above 2 ensures that the key is not empty.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 2)
            block.header.insert(line.mid(2, colon - 2), line.mid(colon + 2));
    }
    // Checked before the last block is flushed, so that a run cut short by a read error is not
    // handed over as complete.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    flush(block, path, digest, take);
    return true;
}
