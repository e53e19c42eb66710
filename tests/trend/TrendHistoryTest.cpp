// A judged soak run in the trend window becomes an event of its module's history, keyed so that an
// import of its record later takes nothing twice.
#include "history/FileDigest.h"
#include "history/HistoryImport.h"
#include "history/HistoryStore.h"
#include "history/PollRecordSource.h"
#include "tests/trend/TrendRig.h"
#include "trend/window/TrendWindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Looks a control up by object name and type. findChild gives null when nothing matches, and the
// calls below use the result at once, so the names here must stay equal to the object names in the
// window.
template <typename T> T* child(QWidget& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(TrendHistory, AJudgedSoakRunIsAnEventOfItsModuleWithItsRecord)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("kt70tool.ini")), QSettings::IniFormat);
    TrendRig rig;
    // Channels count from 0, so this is CH1. Against the reference of 25.0 set below, 25.3 is an
    // error of 0.3, inside the tolerance of 1.0, hence the PASS.
    rig.module.setBath(0, 25.3);
    TrendWindow::Services services;
    services.settings = &settings;
    services.now = [] { return QDateTime(QDate(2026, 12, 31), QTime(8, 0), QTimeZone(3600)); };
    services.historyPath = dir.filePath(QStringLiteral("units.sqlite"));
    TrendWindow window(rig.clock, rig, services);
    window.setRecordPath(dir.filePath(QStringLiteral("soak.csv")));
    child<QCheckBox>(window, "checkCh1")->setChecked(true);
    child<QCheckBox>(window, "checkCh2")->setChecked(false);
    child<QCheckBox>(window, "checkModuleTemp")->setChecked(false);
    child<QDoubleSpinBox>(window, "spinInterval")->setValue(1.0);
    child<QGroupBox>(window, "groupSoak")->setChecked(true);
    child<QDoubleSpinBox>(window, "spinDuration")->setValue(0.1); // 6 s
    child<QCheckBox>(window, "checkBand")->setChecked(true);
    child<QDoubleSpinBox>(window, "spinBandReference")->setValue(25.0);
    child<QDoubleSpinBox>(window, "spinBandTolerance")->setValue(1.0);
    child<QPushButton>(window, "cmdStart")->click();
    // Twice the 6 s duration on the virtual clock, so the run ends by its duration and not by a
    // stop.
    rig.runUntil(rig.clock.now() + 12000);
    ASSERT_EQ(window.run().state(), TrendRun::State::Ended);

    HistoryStore store;
    ASSERT_TRUE(store.open(services.historyPath));
    const QVector<HistoryEvent> events = store.events(HistoryFilter{});
    // An assertion that ends the test, because events[0] is read next.
    ASSERT_EQ(events.size(), 1);
    const HistoryEvent& e = events[0];
    EXPECT_EQ(e.moduleId, *window.run().moduleId());
    EXPECT_EQ(e.kind, HistoryKind::SoakRun);
    EXPECT_EQ(e.verdict, QStringLiteral("PASS"));
    EXPECT_EQ(e.time, window.run().started());
    EXPECT_EQ(e.filePath, window.run().recordPath());
    // The digest is taken again from the file as it is now. Had the window taken its own before
    // the last line was written, the two would differ.
    EXPECT_EQ(e.fileSha256, fileSha256(e.filePath)) << "the record as it stands after the run";
    // A missing key gives an empty object here and 0 in the end, which is 0.3 off the expected
    // value, so a lost field fails the check below.
    const QJsonObject step = e.detail.value(QStringLiteral("steps")).toArray().first().toObject();
    EXPECT_NEAR(step.value(QStringLiteral("error_c")).toObject().value(QStringLiteral("ch1")).toDouble(), 0.3,
                0.05);

    // The record imported later is the same run: nothing new.
    std::vector<std::unique_ptr<HistorySource>> sources;
    // Pushed one by one because unique_ptr cannot be copied out of an initializer list. The import
    // then takes the sources over.
    sources.push_back(std::make_unique<PollRecordSource>());
    HistoryImport import(store, std::move(sources));
    QList<HistoryImport::FileReport> reports;
    import.run({e.filePath}, [&](const HistoryImport::FileReport& r) { reports << r;
});
ASSERT_EQ(reports.size(), 1);
// The import works on the same store that the window's event is in, so the run counts as known,
// not as added.
EXPECT_EQ(reports[0].added, 0);
EXPECT_EQ(reports[0].known, 1);
}
