/*
 * Supplies a history window with a line to borrow and a store with a ready set of events for one
 * module. The lender has no line of its own but passes on the one in a CalibrationRig, held by
 * reference, so the rig must outlive it. aModulesLife only builds the events; the caller records
 * them in the database that the window is then given.
 */
#pragma once

#include "history/HistoryStore.h"
#include "tests/calibrate/CalibrationRig.h"
#include "toolkit/LineLender.h"

#include <QJsonArray>
#include <QTimeZone>

// The module's line for the window's one question, and counts of how often it was lent and given back.
class RigLender : public LineLender {
public:
    explicit RigLender(CalibrationRig& rig) : m_rig(rig) {}
    Line* borrow(QString* why) override
    {
        // With available set to false this plays a missing port: the reason goes to why, which
        // must not be null then, and the loan is not counted.
        if (!available) {
            *why = QStringLiteral("no port open");
            return nullptr;
        }
        ++borrowed;
        return &m_rig.line;
    }
    // Only counts, so a test can compare the number with borrowed to see whether each loan was
    // returned.
    void giveBack() override { ++givenBack; }
    bool reconnect() override { return true; }
    PortSettings settings() const override { return m_rig.line.settings(); }

    bool available = true;
    int borrowed = 0;
    int givenBack = 0;

private:
    CalibrationRig& m_rig;
};

// A module's life as the runs write it: a batch, a calibration and two chamber runs a season apart,
// the second with a ch1 error that has drifted and failed.
inline QVector<HistoryEvent> aModulesLife(quint16 module, const QString& folder)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 30), QTimeZone(8 * 3600));
    const auto make = [&](HistoryKind kind, int day, const char* verdict, const QString& summary) {
        HistoryEvent e;
        e.moduleId = module;
        e.kind = kind;
        e.time = start.addDays(day);
        e.tool = QStringLiteral("kt70tool");
        e.toolVersion = QStringLiteral("1.2.0");
        e.operatorName = QStringLiteral("张工");
        e.bench = QStringLiteral("B2");
        e.verdict = QString::fromLatin1(verdict);
        e.summary = summary;
        return e;
    };
    // Two steps, at 25 °C from the start and at 60 °C from 3600 s on. Channel 2 gets half the
    // error of channel 1, so 0.61 gives 0.305.
    const auto steps = [](double e25, double e60) {
        return QJsonArray{QJsonObject{{"step", 1},
                                      {"start_s", 0.0},
                                      {"reference_c", 25.0},
                                      {"error_c", QJsonObject{{"ch1", e25}, {"ch2", e25 / 2}}}},
                          QJsonObject{{"step", 2},
                                      {"start_s", 3600.0},
                                      {"reference_c", 60.0},
                                      {"error_c", QJsonObject{{"ch1", e60}, {"ch2", e60 / 2}}}}};
    };
    HistoryEvent batch = make(HistoryKind::BatchConfigured, 0, "PASS", QStringLiteral("batch B-2026-03-02"));
    batch.values = {{QStringLiteral("address"), 1, 7, 7}, {QStringLiteral("baud"), 9600, 19200, 19200}};
    batch.filePath = QStringLiteral("line A");
    HistoryEvent calibration =
        make(HistoryKind::Calibrated, 1, "PASS",
             QStringLiteral("channel 1: B 4147, offset -0.1 °C, residual 0.03 °C at 50.00 °C"));
    calibration.values = {{QStringLiteral("b1"), 3950, 4147, 4147},
                          {QStringLiteral("offset1"), 0, -0.1, -0.1}};
    calibration.filePath = folder + QStringLiteral("/kt70_calibration_23100_ch1.pdf");
    HistoryEvent spring = make(HistoryKind::ChamberRun, 3, "PASS", QStringLiteral("station 7, 720 cycles"));
    spring.detail = QJsonObject{{"station", 7}, {"steps", steps(0.04, 0.08)}};
    spring.filePath = folder + QStringLiteral("/chamber-2026-03-05.csv");
    // 190 days after 2 March is 8 September, the date in the file name below; the spring run on
    // day 3 matches 5 March in the same way.
    HistoryEvent autumn =
        make(HistoryKind::ChamberRun, 190, "FAIL",
             QStringLiteral("station 7, 720 cycles: ch1 mean error 0.61 °C above 0.50 °C in step 2"));
    // Only the 0.61 of step 2 is above the 0.50 named in the summary; 0.21 in step 1 and both
    // errors of channel 2 stay below it.
    autumn.detail = QJsonObject{{"station", 7}, {"steps", steps(0.21, 0.61)}};
    autumn.filePath = folder + QStringLiteral("/chamber-2026-09-08.csv");
    // In time order and without source keys, so recording the set twice in one store would give
    // each event twice.
    return {batch, calibration, spring, autumn};
}
