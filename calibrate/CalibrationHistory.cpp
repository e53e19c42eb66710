/*
 * Converts calibrations to history events and back, and stores them. event() writes a readable
 * summary, the changed settings and a JSON detail object; record() rebuilds the calibration from
 * that detail alone, so the two must agree on the keys and units. keep() joins the steps for a
 * fresh calibration: it builds the event, adds the file's digest, then opens the store and records
 * it. The source key is made from the record's module, channel and time, which lets a log row and
 * a direct event be recognised as the same calibration.
 */
#include "calibrate/CalibrationHistory.h"

#include "calibrate/CalibrationText.h"
#include "history/FileDigest.h"
#include "history/HistoryStore.h"
#include "record/PollCsv.h"

#include <QCoreApplication>
#include <QJsonValue>

namespace {

// These keys are stored in the detail of each event. Renaming one cuts off events already kept:
// without the resistances record() rejects the event, and without most other keys it silently
// reads zero.
const QString kChannel = QStringLiteral("channel");
const QString kRef1 = QStringLiteral("ref1_c");
const QString kOhms1 = QStringLiteral("ohms1");
const QString kRef2 = QStringLiteral("ref2_c");
const QString kOhms2 = QStringLiteral("ohms2");
const QString kOldB = QStringLiteral("old_b");
const QString kOldOffset = QStringLiteral("old_offset_tenths");
const QString kNewB = QStringLiteral("new_b");
const QString kNewOffset = QStringLiteral("new_offset_tenths");
const QString kZeroAt = QStringLiteral("zero_at_c");
const QString kCheckRef = QStringLiteral("check_ref_c");
const QString kResidual = QStringLiteral("residual_c");
const QString kModule1 = QStringLiteral("module1_c"); // the module's own reading at each capture
const QString kModule2 = QStringLiteral("module2_c");

// An absent value is stored as JSON null and not as 0, since a residual of 0 is a real
// measurement.
QJsonValue optionalJson(std::optional<double> v)
{
    return v ? QJsonValue(*v) : QJsonValue();
}

// Both a null and a missing key fail isDouble(), so an event without the key reads the same as one
// whose value was not measured.
std::optional<double> optionalDouble(const QJsonValue& v)
{
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

} // namespace

namespace CalibrationHistory {

// Module 12, channel 3 gives "calibrated:12|3|" and then the time. The time uses the same
// formatter as the log's first column, so that a row parsed back from the log can produce the same
// key; changing the format here alone would make imports add duplicates.
QString sourceKey(const CalibrationRecord& r)
{
    return QStringLiteral("calibrated:%1|%2|%3")
        .arg(r.moduleId)
        .arg(r.channel)
        .arg(PollCsv::formatTime(r.time));
}

HistoryEvent event(const CalibrationRecord& r, const QString& file, const QString& tool)
{
    HistoryEvent e;
    e.moduleId = r.moduleId;
    e.kind = HistoryKind::Calibrated;
    e.time = r.time;
    e.tool = tool;
    e.toolVersion = QStringLiteral(KT70_VERSION);
    // Re-measured after writing passes; a bath that did not settle again leaves it unproven.
    e.verdict = r.residualCelsius ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    // The verdict above rests only on whether a residual exists; its size is not judged but shown
    // here. A residual without a bath reference would print the reference as 0.00.
    e.summary = r.residualCelsius ? QStringLiteral("channel %1: %2, residual %3 °C at %4 °C")
                                        .arg(r.channel)
                                        .arg(CalibrationText::settings(r.after))
                                        .arg(*r.residualCelsius, 0, 'f', 2)
                                        .arg(r.checkReferenceCelsius.value_or(0.0), 0, 'f', 2)
                                  : QStringLiteral("channel %1: %2, not re-measured")
                                        .arg(r.channel)
                                        .arg(CalibrationText::settings(r.after));
    // The channel number is part of the value names, so channel 2 gives "b2" and "offset2" and the
    // channels of one module stay apart.
    const QString n = QString::number(r.channel);
    // Each entry holds the old setting once and the new one twice, because the record carries a
    // single set of new settings.
    e.values = {
        {QStringLiteral("b") + n, double(r.before.bValue), double(r.after.bValue), double(r.after.bValue)},
        {QStringLiteral("offset") + n, r.before.offsetCelsius(), r.after.offsetCelsius(),
         r.after.offsetCelsius()}};
    e.filePath = file;
    // Offsets are stored as whole tenths, so -0.3 is kept as -3 and comes back exactly. The other
    // figures are stored unrounded, unlike in the CSV log.
    e.detail = QJsonObject{{kChannel, r.channel},
                           {kRef1, r.point1.referenceCelsius},
                           {kOhms1, r.point1.ohms},
                           {kRef2, r.point2.referenceCelsius},
                           {kOhms2, r.point2.ohms},
                           {kOldB, r.before.bValue},
                           {kOldOffset, r.before.offsetTenths},
                           {kNewB, r.after.bValue},
                           {kNewOffset, r.after.offsetTenths},
                           {kZeroAt, r.zeroAtCelsius},
                           {kCheckRef, optionalJson(r.checkReferenceCelsius)},
                           {kResidual, optionalJson(r.residualCelsius)},
                           {kModule1, optionalJson(r.point1.moduleCelsius)},
                           {kModule2, optionalJson(r.point2.moduleCelsius)}};
    e.sourceKey = sourceKey(r);
    return e;
}

std::optional<CalibrationRecord> record(const HistoryEvent& e)
{
    const QJsonObject& d = e.detail;
    // The two resistances decide whether the event can be rebuilt. Other missing numbers fall back
    // to 0, and a missing channel to 1.
    if (e.kind != HistoryKind::Calibrated || !d.value(kOhms1).isDouble() || !d.value(kOhms2).isDouble())
        return std::nullopt;
    CalibrationRecord r;
    // In local time, as the window and kt70ctl make their records, so the page reads as the first one did.
    r.time = e.time.toLocalTime();
    r.moduleId = e.moduleId;
    r.channel = d.value(kChannel).toInt(1);
    r.point1.referenceCelsius = d.value(kRef1).toDouble();
    r.point1.ohms = d.value(kOhms1).toDouble();
    r.point2.referenceCelsius = d.value(kRef2).toDouble();
    r.point2.ohms = d.value(kOhms2).toDouble();
    // The detail has no module number for each point; both take the event's own.
    r.point1.moduleId = r.point2.moduleId = e.moduleId;
    // The narrowing casts rely on event() having stored values that came from these same types.
    r.before = {quint16(d.value(kOldB).toInt()), qint16(d.value(kOldOffset).toInt())};
    r.after = {quint16(d.value(kNewB).toInt()), qint16(d.value(kNewOffset).toInt())};
    r.zeroAtCelsius = d.value(kZeroAt).toDouble();
    r.checkReferenceCelsius = optionalDouble(d.value(kCheckRef));
    r.residualCelsius = optionalDouble(d.value(kResidual));
    r.point1.moduleCelsius = optionalDouble(d.value(kModule1));
    r.point2.moduleCelsius = optionalDouble(d.value(kModule2));
    return r;
}

// An empty history path means no history is wanted and counts as success.
QString keep(const CalibrationRecord& record, const QString& file, const QString& historyPath)
{
    if (historyPath.isEmpty())
        return QString();
    HistoryStore store;
    HistoryEvent e = event(record, file, QCoreApplication::applicationName());
    // The digest is taken from the file on disk, so the certificate or log must be completely
    // written before keep() is called.
    e.fileSha256 = fileSha256(file);
    // record() is reached only when open() succeeded; either failure leaves its reason in the
    // store.
    if (!store.open(historyPath) || !store.record(e))
        return store.error();
    return QString();
}

} // namespace CalibrationHistory
