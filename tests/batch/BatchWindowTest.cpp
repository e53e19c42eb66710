// The window "批量配置" on the virtual clock with a scripted bench module: profile, 开始, verdicts,
// 下一台, the table, and the reports.
#include "batch/window/BatchWindow.h"
#include "batch/BatchProfile.h"
#include "batch/window/BatchPdfReport.h"
#include "batch/window/UnitFailureText.h"
#include "fileio/BoundedRead.h"

#include "tests/batch/BenchModule.h"
#include "tests/support/FakeLender.h"
#include "tests/support/VirtualClock.h"

#include "device/RegisterMap.h"
#include "translations/Translator.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

namespace {

// Virtual milliseconds allowed for one unit. The limit makes a unit that never ends fail its test
// and not hang it.
constexpr qint64 kLimitMs = 20000;

// Joins the window to a scripted module: the bench acts on the fake line, the lender lends that
// same line, and all time comes from one virtual clock, so nothing moves unless a test advances
// it. The order of the members matters: each is built from those above it, and on the way down the
// window goes before the lender, the bench, the line and the clock, with the temporary folder
// last.
class Window : public ::testing::Test {
protected:
    Window()
    {
        // A unit written with this profile ends at station 7 and 19200 baud, which later tests
        // read back from the line and the module.
        writeFile(QStringLiteral("good.json"), R"({"name": "line A",
            "parameters": {"address": 7, "baud": 19200, "offset1": 0.5},
            "check": {"ch1": {"reference": 25.8, "band": 0.3}}})");
        // The value of b1 is what gets this file refused; the tests look for the parameter's name
        // in the message.
        writeFile(QStringLiteral("bad.json"), R"({"parameters": {"b1": 70000}})");
        BatchWindow::Services services;
        // Stands in for the save dialog: the suggested name is taken as it is, inside the
        // temporary folder, so a test can find a report by its batch ID.
        services.savePath = [this](const QString& suggested) { return dir.filePath(suggested); };
        // Notes the address and reports success without starting a viewer.
        services.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        window = std::make_unique<BatchWindow>(clock, lender, services);
        window->setDatabasePath(dir.filePath(QStringLiteral("units.sqlite")));
    }

    // A function of its own because gtest's ASSERT macros return from a void function and cannot
    // stand in a constructor, which needs these files too.
    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Clicks and lets the unit run to its verdict.
    void clickAndRun(QPushButton* button)
    {
        // Clicking a disabled button does nothing, and the wait below would then end at once on a
        // stop button that was never enabled. Hence the check first.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        button->click();
        // The stop button is enabled by the click itself and disabled when the unit ends, so it
        // serves as the mark of a running unit.
        EXPECT_TRUE(clock.advanceUntil([&] { return !window->stopButton()->isEnabled(); }, kLimitMs));
    }

    // The row must exist: QTableWidget::item() gives null for an empty place. The tests read
    // column 2 as the ID, 3 as the verdict, 4 as the step and 5 as the reason.
    QString cell(int row, int column) const { return window->unitTable()->item(row, column)->text(); }

    QTemporaryDir dir;
    VirtualClock clock;
    FakeLine line{clock};
    BenchModule bench{line};
    FakeLender lender{line};
    std::unique_ptr<BatchWindow> window;
    QList<QUrl> opened;
};

TEST_F(Window, ABadProfileIsRefusedWithItsFault)
{
    EXPECT_FALSE(window->loadProfile(dir.filePath(QStringLiteral("bad.json"))));
    EXPECT_TRUE(window->profileLabel()->text().contains(QLatin1String("b1")))
        << window->profileLabel()->text().toStdString();
    // No profile was in place before, so there is nothing to start with. With an earlier profile
    // the batch goes on with that one, as a later test shows.
    EXPECT_FALSE(window->startButton()->isEnabled());
    EXPECT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_TRUE(window->profileLabel()->text().contains(QLatin1String("line A")));
}

// The progress line says each step in the window's language, the lines waited on, followed and read
// back on included, with no word of kt70ctl's English in a Chinese sentence ("等待模块
// COM1 at 9600 8N1, station 1") and no Chinese in an English one.
TEST_F(Window, TheProgressSaysEveryStepInTheWindowsLanguage)
{
    // The word boundaries keep the match to whole words: "at" is found in "COM4 at 9600" but not
    // inside a longer word. Ignoring case also catches "Waiting" at the start of a sentence.
    const QRegularExpression english(QStringLiteral("\\b(at|station|seen|before|waiting|power)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    // The block of CJK Unified Ideographs; one such character in an English line is enough to
    // fail.
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    for (const Translator::Language language :
         {Translator::Language::Chinese, Translator::Language::English}) {
        SCOPED_TRACE(int(language));
        ASSERT_TRUE(Translator::apply(language));
        // The first pass opens the batch with the start button. The second goes on in the same
        // batch, where the next button is enabled by then.
        QPushButton* go = window->nextButton()->isEnabled() ? window->nextButton() : window->startButton();
        go->click();
        clock.advance(50); // waiting: nothing plugged in yet
        const QString waiting = window->progressLabel()->text();
        // The table has rows for finished units only, so the unit under way is one above the row
        // count: 0 + 1 in the first pass, 1 + 1 in the second.
        EXPECT_EQ(waiting, language == Translator::Language::Chinese
                               ? QStringLiteral("第 %1 台: 等待模块 COM4, 9600 8N1, 站号 1")
                                     .arg(window->unitTable()->rowCount() + 1)
                               : QStringLiteral("Unit %1: Waiting for a module COM4 at 9600 8N1, station 1")
                                     .arg(window->unitTable()->rowCount() + 1));
        // The same ID in both passes, so the second, English one also goes through the steps of a
        // module already recorded.
        bench.plugIn(0x1001);
        QStringList shown{waiting};
        // The condition doubles as a recorder: each time the clock asks it, it adds the progress
        // text if that has changed since the last one kept.
        EXPECT_TRUE(clock.advanceUntil(
            [&] {
                if (shown.last() != window->progressLabel()->text())
                    shown << window->progressLabel()->text();
                return !window->stopButton()->isEnabled();
            },
            kLimitMs));
        // Guards the loop below, which would pass without meaning if the label had hardly changed.
        ASSERT_GE(shown.size(), 4) << qPrintable(shown.join('\n'));
        for (const QString& text : shown) {
            if (language == Translator::Language::Chinese)
                EXPECT_FALSE(english.match(text).hasMatch()) << qPrintable(text);
            else
                EXPECT_FALSE(chinese.match(text).hasMatch()) << qPrintable(text);
        }
    }
    // The language belongs to the whole process, and the tests after this one compare Chinese
    // texts.
    Translator::apply(Translator::Language::Chinese);
}

TEST_F(Window, UnitsRunOneAfterAnotherWithTheirVerdictsAndReports)
{
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    window->operatorEdit()->setText(QStringLiteral("zhang"));
    // A loaded profile alone does not enable the next button; the batch has to be opened with the
    // start button.
    EXPECT_FALSE(window->nextButton()->isEnabled());

    bench.plugIn(0x1001);
    clickAndRun(window->startButton());
    EXPECT_EQ(lender.borrowed, 1);
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));
    EXPECT_TRUE(window->reasonLabel()->text().contains(QLatin1String("0x1001")));
    EXPECT_TRUE(window->nextButton()->isEnabled());

    bench.plugIn(0x1002);
    // The module is found and the unit gets as far as writing, where the address has no reply. The
    // failure therefore belongs to the write step and not to the wait for a module.
    bench.writesLeft = 1;
    clickAndRun(window->nextButton());
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("FAIL"));
    EXPECT_TRUE(window->reasonLabel()->text().contains(QStringLiteral("写入配置")))
        << window->reasonLabel()->text().toStdString();
    EXPECT_TRUE(window->reasonLabel()->text().contains(QStringLiteral("无应答")));

    bench.plugIn(0x1001); // an ID seen before
    clickAndRun(window->nextButton());
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));
    EXPECT_TRUE(window->reasonLabel()->text().contains(QStringLiteral("重复")));

    // Rows count runs and not modules: 0x1001 has two of them.
    ASSERT_EQ(window->unitTable()->rowCount(), 3);
    EXPECT_EQ(cell(0, 3), QStringLiteral("PASS"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("FAIL"));
    // The ID is shown in decimal and in hex: 0x1002 is 4096 + 2 = 4098.
    EXPECT_EQ(cell(1, 2), QStringLiteral("4098 (0x1002)"));
    EXPECT_TRUE(cell(2, 2).contains(QStringLiteral("重复")));

    window->csvButton()->click();
    QFile csv(dir.filePath(QStringLiteral("batch-%1.csv").arg(window->batchId())));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Without trimmed() the newline at the end would give an extra empty element. The four lines
    // are the header and three units, so lines[2] is the second unit.
    const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].contains(",zhang,")) << lines[2].toStdString();
    // The commas pin whole neighbouring fields, with the step as the English word "write" although
    // the window shows it in Chinese.
    EXPECT_TRUE(lines[2].contains(",0x1002,FAIL,write,")) << lines[2].toStdString();

    window->pdfButton()->click();
    const QString pdf = dir.filePath(QStringLiteral("batch-%1.pdf").arg(window->batchId()));
    // One address after both reports: the PDF is opened for the operator, the CSV is only saved.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 2000);
    // What the page says, line by line, from the same database rows.
    QStringList texts;
    for (const BatchPdfReport::Line& l : BatchPdfReport::lines(window->units()))
        texts << l.text;
    // The repeated module counts as a unit and as a pass: 2 of 3 is 66.67, shown as 66.7 %. It is
    // counted once more in the line for repeated IDs.
    EXPECT_TRUE(texts.contains(QStringLiteral("总数 3    合格 2    不合格 1    合格率 66.7 %")))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("重复ID 1 台")));
    // Only a failed unit's line carries the word for the step, so one line must be left, and its
    // "#2" is the place in the batch.
    const QStringList failed = texts.filter(QStringLiteral("步骤"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("#2 "))) << failed[0].toStdString();
    EXPECT_TRUE(failed[0].contains(QStringLiteral("ID 0x1002  步骤 write: address: no reply")))
        << failed[0].toStdString();
    // The counts line comes out of the file as drawn.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The tool is optional: where it is not installed this last check is skipped. The argument "-"
    // sends the text to standard output.
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("合格率 66.7 %")));
    }
}

// A failed unit's reason in the window's language, there and in its row, again after a change of
// language; the database row and the CSV keep the English that scripts and reports read.
TEST_F(Window, AFailureIsSaidInTheWindowsLanguageWhileTheRecordKeepsEnglish)
{
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    bench.plugIn(0x1002);
    bench.writesLeft = 1;
    clickAndRun(window->startButton());
    ASSERT_EQ(window->verdictLabel()->text(), QStringLiteral("FAIL"));
    // The label puts the step in front of the reason; the row has the step in its own column, so
    // column 5 holds the reason alone.
    EXPECT_EQ(window->reasonLabel()->text(), QStringLiteral("写入配置: address: 无应答"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("address: 无应答"));

    // No unit runs between these checks, so only the change of language can have altered the label
    // and the row.
    ASSERT_TRUE(Translator::apply(Translator::Language::English));
    EXPECT_EQ(window->reasonLabel()->text(), QStringLiteral("Write the profile: address: no reply"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("address: no reply"));
    ASSERT_TRUE(Translator::apply(Translator::Language::Chinese));

    // Read while the window is back in Chinese, so English here means that the record does not
    // follow the window.
    ASSERT_EQ(window->units().size(), 1);
    EXPECT_EQ(window->units().first().reason, QStringLiteral("address: no reply"));
    window->csvButton()->click();
    QFile csv(dir.filePath(QStringLiteral("batch-%1.csv").arg(window->batchId())));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains(",write,address: no reply,"));
}

// Every kind of failure in both languages: no English word in the Chinese, no Chinese in the English.
TEST(UnitFailureText, EveryKindIsWordedInEachLanguage)
{
    // Fills the fields for all kinds at once, with different values for the module's ID, the
    // reading, the reference and the band, so a wording that takes the wrong field shows up in the
    // text. The default PortSettings read as 9600 8N1.
    const auto failure = [](UnitFailure::Kind kind) {
        UnitFailure f;
        f.kind = kind;
        f.outcome = Outcome::of(Outcome::Kind::NoReply);
        f.line = PortSettings{};
        f.line.port = QStringLiteral("COM4");
        f.line.station = 7;
        f.limitSeconds = 2.5;
        f.otherId = 0x1003;
        f.moved = Param::Address;
        f.movedRaw = 7;
        f.param = Param::Ch1;
        f.measured = 31;
        f.reference = 25;
        f.band = 0.5;
        return f;
    };
    // With a parameter set the text starts with its name, "offset1: ". The next outcome sets none,
    // and its text starts with the values directly.
    Outcome exception = Outcome::of(Outcome::Kind::Exception);
    exception.exceptionCode = 2;
    exception.param = Param::Offset1;
    Outcome differs = Outcome::of(Outcome::Kind::ReadBackDiffers);
    differs.value = 0.5;
    differs.readBack = 0.4;
    const struct Row {
        UnitFailure failure;
        const char* chinese;
        const char* english;
    } rows[] = {
        {UnitFailure::request(exception), "offset1: 异常码 02 (非法数据地址)",
         "offset1: exception 02 (illegal data address)"},
        {UnitFailure::request(differs), "写入 0.5, 读回 0.4", "wrote 0.5 but read back 0.4"},
        {failure(UnitFailure::Kind::NoModule), "2.5 秒内 COM4, 9600 8N1, 站号 7 没有模块应答 (无应答)",
         "no module answered at COM4 at 9600 8N1, station 7 within 2.5 s (no reply)"},
        {failure(UnitFailure::Kind::AnotherModule), "重启后应答的是另一个模块 (ID 0x1003)",
         "another module (ID 0x1003) answered after the restart"},
        {failure(UnitFailure::Kind::SilentAfterMove),
         "模块已确认 站号 7, 但在 COM4, 9600 8N1, 站号 7 不应答: 无应答",
         "the module acknowledged station 7 and did not answer there (COM4 at 9600 8N1, station 7): no "
         "reply"},
        {failure(UnitFailure::Kind::CannotReopen), "无法重新打开 COM4, 9600 8N1, 站号 7",
         "cannot reopen COM4 at 9600 8N1, station 7"},
        {failure(UnitFailure::Kind::OutsideBand), "ch1 31.0 °C 超出 25.0 °C ± 0.5",
         "ch1 31.0 °C is outside 25.0 °C ± 0.5"},
        {failure(UnitFailure::Kind::SensorFault), "ch1: 传感器故障", "ch1: sensor fault"},
    };
    // Chinese comes second so that each round, and with it the test, ends in the language the
    // other tests expect.
    for (const Row& r : rows) {
        ASSERT_TRUE(Translator::apply(Translator::Language::English));
        EXPECT_EQ(UnitFailureText::of(r.failure), QString::fromUtf8(r.english));
        ASSERT_TRUE(Translator::apply(Translator::Language::Chinese));
        EXPECT_EQ(UnitFailureText::of(r.failure), QString::fromUtf8(r.chinese));
    }
}

// A refused profile is named in the window's language; kt70ctl and the profile's own tests keep the
// English of BatchProfileResult::error.
TEST_F(Window, AProfileRefusalIsSaidInTheWindowsLanguage)
{
    // Each row has a fault of its own and the exact text for it in both languages. In the row with
    // the unterminated object the text is 29 characters long, numbered 0 to 28, so the missing
    // brace is reported at offset 29, just past the end.
    const struct Row {
        const char* json;
        const char* chinese;
        const char* english;
    } rows[] = {
        {R"({"parameters": {"offset1": 0}, "colour": 1})", "未知的键 \"colour\"", "unknown key \"colour\""},
        {R"({"parameters": {"offset1": 0}, "factory": {"baud": 9600, "speed": 1}})",
         "\"factory\" 中有未知的键 \"speed\"", "unknown key \"speed\" in \"factory\""},
        {R"({"parameters": {"offset1": 0}, "factory": {"address": 300}})", "出厂地址 300 不在 1 .. 247 之内",
         "factory address 300 is outside 1 .. 247"},
        {R"({"parameters": {"offset1": 0}, "factory": {"baud": 1234}})",
         "出厂波特率 1234 不是电脑串口可用的速率", "factory baud 1234 is not a rate the PC port takes"},
        {R"({"parameters": {"offset1": 0}, "check": {"offset1": {"reference": 1, "band": 1}}})",
         "检查 \"offset1\": 只能检查 ch1, ch2 和 module-temp",
         "check \"offset1\": only ch1, ch2 and module-temp can be checked"},
        {R"({"parameters": {"offset1": 0}, "check": {"ch1": {"reference": 25, "band": 0}}})",
         "检查 \"ch1\": 允差 0 不大于 0", "check \"ch1\": band 0 is not above 0"},
        {R"({"parameters": {"offset1": 0}, "name": 5})", "\"name\" 不是文本", "\"name\" is not text"},
        // What the device core finds in the file: its JSON, its header and its parameters.
        {R"({"parameters": {"offset1": 0})", "不是 JSON: 对象未结束 (偏移 29)",
         "not JSON: unterminated object at offset 29"},
        {R"({"parameters": {"offset1": 0, "offset1": 1}})", "\"parameters.offset1\" 出现了两次",
         "\"parameters.offset1\" is given twice"},
        {R"({"tool": 1, "parameters": {"offset1": 0}})", "\"tool\" 不是文本", "\"tool\" is not text"},
        {R"({"id": -1, "parameters": {"offset1": 0}})", "\"id\" 不是 0 .. 65535 的模块 ID",
         "\"id\" is not a module ID 0 .. 65535"},
        {R"({"parameters": {}})", "配置文件中没有 \"parameters\" 对象",
         "no \"parameters\" object in the profile"},
        {R"({"parameters": {"offset1": [1]}})", "配置文件中的 offset1 既不是数字也不是单词",
         "offset1 in the profile is neither a number nor a word"},
        {R"({"parameters": {"colour1": 1}})", "参数: 没有参数 \"colour1\"",
         "parameters: unknown parameter \"colour1\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.json);
        writeFile(QStringLiteral("refused.json"), r.json);
        const QString path = dir.filePath(QStringLiteral("refused.json"));
        // The same file goes through the loader directly and through the window. The loader's
        // error is compared while the window speaks Chinese, which shows that it stays English
        // whatever the language.
        const BatchProfileResult loaded = BatchProfile::load(path);
        ASSERT_FALSE(loaded.profile);
        EXPECT_EQ(loaded.error, QString::fromUtf8(r.english));
        EXPECT_FALSE(window->loadProfile(path));
        EXPECT_EQ(window->profileLabel()->text(),
                  QStringLiteral("配置文件有误: %1").arg(QString::fromUtf8(r.chinese)));
        // The file is not loaded again: the refusal already on show has to change its wording with
        // the language.
        ASSERT_TRUE(Translator::apply(Translator::Language::English));
        EXPECT_EQ(window->profileLabel()->text(),
                  QStringLiteral("The profile is not valid: %1").arg(QString::fromUtf8(r.english)));
        ASSERT_TRUE(Translator::apply(Translator::Language::Chinese));
    }
}

// A file that cannot be read at all: the system's reason and the size limit in the window's language.
TEST_F(Window, AProfileFileThatCannotBeReadIsSaidInTheWindowsLanguage)
{
    ASSERT_TRUE(
        Translator::apply(Translator::Language::Chinese)); // with Qt's own Chinese, as the tool starts
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    // One byte above the limit, and nothing but spaces: the message must be about the size and not
    // about the JSON.
    writeFile(QStringLiteral("large.json"), QByteArray(BoundedRead::kMaxBytes + 1, ' '));
    const QString large = dir.filePath(QStringLiteral("large.json"));
    const struct Row {
        QString path;
        QString chinese;
        QString english;
    } rows[] = {
        {missing, QStringLiteral("无法读取 %1: 此文件或目录不存在").arg(missing),
         QStringLiteral("cannot read %1: No such file or directory").arg(missing)},
        {large, QStringLiteral("%1 大于 1024 KiB; 配置文件或判据文件不会这么大").arg(large),
         QStringLiteral("%1 is larger than 1024 KiB; no profile or criteria file is that large").arg(large)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        // As with the refusals above, the loader answers in English while Chinese is the language
        // in force.
        EXPECT_EQ(BatchProfile::load(r.path).error, r.english);
        EXPECT_FALSE(window->loadProfile(r.path));
        EXPECT_EQ(window->profileLabel()->text(), QStringLiteral("配置文件有误: %1").arg(r.chinese));
        ASSERT_TRUE(Translator::apply(Translator::Language::English));
        EXPECT_EQ(window->profileLabel()->text(),
                  QStringLiteral("The profile is not valid: %1").arg(r.english));
        ASSERT_TRUE(Translator::apply(Translator::Language::Chinese));
    }
}

TEST_F(Window, ADatabaseThatCannotBeWrittenStopsTheBatchBeforeTheFirstUnit)
{
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    window->setDatabasePath(dir.path()); // a folder
    bench.plugIn(0x1001);
    // A plain click, since clickAndRun() is for units that run, and none may run here.
    window->startButton()->click();
    // Leaves time for any request the click might have set going, so that an empty line afterwards
    // means something.
    clock.advance(2000);
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("无法记录"));
    EXPECT_TRUE(line.writes().empty()) << "no request went to the module";
    // The database is tried before the port is asked for, so the main window never had to give it
    // up.
    EXPECT_EQ(lender.borrowed, 0);
    EXPECT_FALSE(window->nextButton()->isEnabled());
}

// The disk fills between two units: the unit is shown as the failure it is, and 下一台 stays off so that
// no further module is configured without its record.
TEST_F(Window, AUnitThatCannotBeRecordedStopsTheBatch)
{
    // A disk of its own, so that filling it touches nothing else the test writes. The profile
    // stays in the fixture's folder.
    SmallDisk disk(512 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.why().toStdString();
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    window->setDatabasePath(disk.filePath(QStringLiteral("units.sqlite")));
    bench.plugIn(0x1001);
    clickAndRun(window->startButton());
    ASSERT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));

    // The first unit is already stored, so the database itself is in order and only the second
    // unit's record meets the full disk.
    ASSERT_TRUE(disk.fillLeaving(0));
    bench.plugIn(0x1002);
    clickAndRun(window->nextButton());
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("FAIL"));
    // The table shows the unit although it could not be saved, with saving the record named as the
    // step that failed.
    ASSERT_EQ(window->unitTable()->rowCount(), 2);
    EXPECT_EQ(cell(1, 3), QStringLiteral("FAIL"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("保存记录"));
    EXPECT_TRUE(window->progressLabel()->text().startsWith(QStringLiteral("批次已停止")))
        << window->progressLabel()->text().toStdString();
    EXPECT_FALSE(window->nextButton()->isEnabled());
    // Counted before the click, because the second unit has already written to the line. Only a
    // growing number would mean a further request.
    const std::size_t writes = line.writes().size();
    window->nextButton()->click();
    clock.advance(2000);
    EXPECT_EQ(line.writes().size(), writes) << "a module was asked for after the record failed";
}

// The port is the main window's: borrowed once for the batch, kept over 停止 and 下一台, given back
// when the window closes, and borrowed again by the next 开始.
TEST_F(Window, ThePortIsBorrowedForTheBatchAndGivenBackWhenTheWindowCloses)
{
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    window->show();
    bench.plugIn(0x1001);
    clickAndRun(window->startButton());
    window->stopButton()->click();
    bench.plugIn(0x1002);
    clickAndRun(window->nextButton());
    EXPECT_EQ(lender.borrowed, 1);
    EXPECT_TRUE(lender.lent);

    // Closed while a unit waits for its module: the wait ends and nothing more is sent.
    bench.unplug();
    // A plain click again: with the module unplugged the unit cannot come to an end, and
    // clickAndRun() would use up its limit.
    window->nextButton()->click();
    ASSERT_TRUE(window->stopButton()->isEnabled());
    window->close();
    // The unplugged module's reply is still owed: the port goes back once the line has settled.
    EXPECT_TRUE(lender.lent);
    clock.advance(1000);
    EXPECT_FALSE(lender.lent);
    EXPECT_EQ(lender.givenBack, 1);
    // Counted after the port went back, so the 5 s that follow show that no polling was left
    // behind.
    const std::size_t sent = line.writes().size();
    clock.advance(5000);
    EXPECT_EQ(line.writes().size(), sent);
    // Closing ends the batch and not only the unit: the window is back at the start button, and
    // the next batch has to borrow the port anew.
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_FALSE(window->nextButton()->isEnabled());

    bench.plugIn(0x1003);
    window->show();
    clickAndRun(window->startButton());
    EXPECT_EQ(lender.borrowed, 2);
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));
}

// The batch follows each module to its new rate and station on the borrowed line, and the lender gets
// its line back as it lent it.
TEST_F(Window, ABatchThatMovedTheLineGivesItBackAsItWasLent)
{
    // None of these values is one the batch uses itself, neither 9600 8N1 at station 1, where it
    // looks for a module, nor 19200 and station 7 from the profile. A setting left over from the
    // unit cannot pass for a restored one.
    PortSettings asLent;
    asLent.port = QStringLiteral("COM4");
    asLent.baud = 38400;
    asLent.parity = PortSettings::Parity::Even;
    asLent.station = 3;
    ASSERT_TRUE(line.open(asLent).ok());
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    bench.plugIn(0x1001);
    clickAndRun(window->startButton());
    ASSERT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));
    EXPECT_EQ(line.settings().baud, 19200) << "the batch moved the line with the module";
    EXPECT_EQ(line.settings().station, 7);

    window->close();
    // No clock step is needed here: the unit was finished and no reply is owed, unlike a window
    // closed during a wait.
    EXPECT_EQ(lender.givenBack, 1);
    EXPECT_EQ(lender.restored, 1);
    EXPECT_TRUE(line.isOpen());
    // Compares the settings as a whole, so the parity counts as well as the rate and the station.
    EXPECT_EQ(line.settings(), asLent);
}

TEST_F(Window, WithThePortClosedInTheMainWindowStartSaysWhyAndSendsNothing)
{
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    lender.portOpen = false;
    // The module is there and could answer, so the empty line below is due to the closed port and
    // not to a missing module.
    bench.plugIn(0x1001);
    window->startButton()->click();
    clock.advance(2000);
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("无法使用串口"));
    EXPECT_TRUE(window->reasonLabel()->text().contains(QStringLiteral("请先在主窗口打开串口")));
    EXPECT_TRUE(line.writes().empty());
    // The start button stays on, so the operator can open the port in the main window and try
    // again.
    EXPECT_TRUE(window->startButton()->isEnabled());
}

TEST_F(Window, StopEndsAWaitWithoutARow)
{
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    window->startButton()->click(); // no module yet
    clock.advance(2000);
    EXPECT_TRUE(window->stopButton()->isEnabled());
    window->stopButton()->click();
    // Checked without moving the clock: the stop takes effect within the click.
    EXPECT_FALSE(window->stopButton()->isEnabled());
    EXPECT_EQ(window->unitTable()->rowCount(), 0);
    bench.plugIn(0x1001);
    // A stopped wait leaves the batch open. The next button is enabled although no unit has
    // finished, and the module then takes the first row.
    clickAndRun(window->nextButton());
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));
    EXPECT_EQ(window->unitTable()->rowCount(), 1);
}

// The record names the profile a unit was written with: between units another profile takes over
// from the next unit, and says so; while a unit runs the profile stays.
TEST_F(Window, AnotherProfileAppliesFromTheNextUnitAndNeverDuringOne)
{
    writeFile(QStringLiteral("other.json"),
              R"({"name": "line B", "parameters": {"address": 9, "offset1": -0.5}})");
    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("good.json"))));
    window->startButton()->click(); // no module yet: the unit waits for one
    clock.advance(2000);
    ASSERT_TRUE(window->stopButton()->isEnabled());
    // Found by its object name, which the window has to keep for this lookup.
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("cmdLoadProfile"))->isEnabled());
    // The button is off, but loadProfile() can also be called directly and has to refuse on its
    // own while a unit runs.
    EXPECT_FALSE(window->loadProfile(dir.filePath(QStringLiteral("other.json"))));
    EXPECT_EQ(window->profileLabel()->text(), QStringLiteral("本台进行中, 配置文件未更换"));
    bench.plugIn(0x1001);
    EXPECT_TRUE(clock.advanceUntil([&] { return !window->stopButton()->isEnabled(); }, kLimitMs));
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"));
    // Read from the module and not from the record: address 7 is from good.json, where other.json
    // would have given 9.
    EXPECT_EQ(bench.module->read(info(Param::Address).reg), 7);

    // A file that does not load leaves the batch on the profile it has.
    EXPECT_FALSE(window->loadProfile(dir.filePath(QStringLiteral("bad.json"))));
    EXPECT_TRUE(window->profileLabel()->text().endsWith(QStringLiteral("; 仍使用 line A")))
        << window->profileLabel()->text().toStdString();
    EXPECT_TRUE(window->nextButton()->isEnabled());

    ASSERT_TRUE(window->loadProfile(dir.filePath(QStringLiteral("other.json"))));
    // The two parameters counted are address and offset1.
    EXPECT_TRUE(window->profileLabel()->text().startsWith(QStringLiteral("line B, 2 项参数")));
    EXPECT_TRUE(window->profileLabel()->text().endsWith(QStringLiteral(" (从下一台起使用)")));
    bench.plugIn(0x1002);
    clickAndRun(window->nextButton());
    EXPECT_EQ(window->verdictLabel()->text(), QStringLiteral("PASS"))
        << window->reasonLabel()->text().toStdString();
    // The second module took its address from line B, so the profile did change between the units
    // and not just its label.
    EXPECT_EQ(bench.module->read(info(Param::Address).reg), 9);

    const QVector<UnitRecord> units = window->units();
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0].profileName, QStringLiteral("line A"));
    EXPECT_EQ(units[1].profileName, QStringLiteral("line B"));
    EXPECT_NE(units[0].profileHash, units[1].profileHash);
    EXPECT_EQ(units[1].value(Param::Offset1)->written, std::optional<double>(-0.5));
    // An empty value and not 9600 or 19200: the record tells a parameter that was left alone from
    // one that was written.
    EXPECT_FALSE(units[1].value(Param::Baud)->written); // line B leaves the rate
}

} // namespace
