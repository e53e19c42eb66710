// The English that kt70ctl, the records and the summaries carry comes from the tool's one catalogue:
// every text of the vocabularies they use has its translation there, in kt70ctl (which speaks the
// catalogue) and in what a window writes while it speaks Chinese. A text whose translation is
// missing comes out as its Chinese source and fails here.
#include "batch/ProfileRefusal.h"
#include "calibrate/CalibrationRefusal.h"
#include "chamber/ChamberFailure.h"
#include "chamber/ChamberRun.h"
#include "serial/PortProblem.h"
#include "serial/Sio.h"
#include "serial/SioStatusText.h"
#include "serial/cComm.h"
#include "trafficlog/LogError.h"
#include "translations/Speech.h"
#include "translations/Translator.h"
#include "trend/SoakJudge.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

struct Said {
    QString where;
    QString text;
};

bool hasChinese(const QString& text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return cjk.match(text).hasMatch();
}

// English, whole: no Chinese left and no placeholder that a translation lost or added.
void expectEnglish(const std::vector<Said>& texts)
{
    ASSERT_FALSE(texts.empty());
    static const QRegularExpression placeholder(QStringLiteral("%[0-9n]"));
    for (const Said& s : texts) {
        EXPECT_FALSE(s.text.isEmpty()) << qPrintable(s.where);
        EXPECT_FALSE(hasChinese(s.text)) << qPrintable(s.where) << ": " << qPrintable(s.text);
        EXPECT_FALSE(placeholder.match(s.text).hasMatch())
            << qPrintable(s.where) << ": " << qPrintable(s.text);
    }
}

PortInfo port()
{
    PortInfo p;
    p.com = 3;
    p.device = QStringLiteral("/dev/ttyUSB0");
    return p;
}

std::vector<PortProblem> everyPortProblem()
{
    using K = PortProblem::Kind;
    std::vector<PortProblem> problems;
    for (K kind : {K::Busy, K::ModemManager, K::Braille, K::LatencyTimer, K::Permission}) {
        PortProblem p;
        p.kind = kind;
        p.pid = 4300;
        p.command = QStringLiteral("minicom");
        p.latencyMs = 16;
        p.latencyFile = QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer");
        problems.push_back(p);
    }
    PortProblem unseen; // busy, with the holder out of this user's sight
    unseen.kind = K::Busy;
    problems.push_back(unseen);
    return problems;
}

// What kt70ctl says through the shared libraries' own texts, in the language the application speaks.
std::vector<Said> kt70ctlTexts()
{
    std::vector<Said> said;
    for (LogError e : {LogError::FolderUnwritable, LogError::FileUnwritable, LogError::WriteFailed,
                       LogError::LogFull, LogError::FileUnreadable, LogError::BadOption})
        said.push_back(
            {QStringLiteral("LogError %1").arg(int(e)), describe(e, QStringLiteral("/tmp/x.log"))});
    for (int r = int(CalibrationRefusal::NotEnoughPoints); r <= int(CalibrationRefusal::ModuleChanged); ++r)
        said.push_back({QStringLiteral("CalibrationRefusal %1").arg(r), describe(CalibrationRefusal(r))});
    for (const PortProblem& p : everyPortProblem())
        said.push_back({QStringLiteral("PortProblem %1").arg(int(p.kind)), monitorText(port(), p)});
    // A positive status is a short write's byte count; -99 one the library does not know.
    for (int status : std::initializer_list<int>{SIO_OK, SIO_BADPORT, SIO_NOTOPEN, SIO_BADPARM, SIO_OPENFAIL,
                                                 SIO_PERMISSION, SIO_BUSY, SIO_IOERROR, SIO_TIMEOUT, 3, -99})
        said.push_back({QStringLiteral("sio status %1").arg(status), describeSioStatus(status)});
    for (qint32 open :
         std::initializer_list<qint32>{cComm::Refused, cComm::AlreadyOpen, cComm::BaudUnsupported})
        for (int status : std::initializer_list<int>{SIO_OK, SIO_BUSY})
            said.push_back({QStringLiteral("open %1/%2").arg(open).arg(status),
                            describeOpenFailure(3, 9600, open, status)});
    return said;
}

// What a record, a summary or a report keeps: English whatever language the application speaks.
std::vector<Said> recordTexts()
{
    std::vector<Said> said;
    for (const PortProblem& p : everyPortProblem())
        said.push_back({QStringLiteral("problem line %1").arg(int(p.kind)), problemLine(port(), p)});

    SoakCriteria soak;
    soak.band = SoakCriteria::Band{25.0, 0.5};
    soak.channelsWithin = 0.3;
    soak.maxMisses = 2;
    soak.maxFaults = 0;
    soak.maxStdDev = 0.05;
    for (SoakCriterion c : {SoakCriterion::Band, SoakCriterion::ChannelDifference, SoakCriterion::Misses,
                            SoakCriterion::Faults, SoakCriterion::StdDev, SoakCriterion::Duration}) {
        SoakFailure f;
        f.criterion = c;
        f.found = 3;
        said.push_back(
            {QStringLiteral("soak %1").arg(int(c)), SoakJudge::describe(soak, f, Speech::Voice::English)});
    }

    using C = ChamberFailure::Criterion;
    for (C c : {C::StepError, C::StdDev, C::Misses, C::Faults, C::NoAnswer}) {
        ChamberFailure f;
        f.criterion = c;
        f.step = 2;
        f.found = 0.62;
        f.limit = 0.3;
        said.push_back({QStringLiteral("chamber %1").arg(int(c)), describe(f)});
    }
    using N = ChamberRun::NotJudged;
    const ChamberSetup setup;
    for (N reason : {N::NoStepFound, N::NoStepMarked, N::NoReadingInAStep}) {
        said.push_back(
            {QStringLiteral("not judged %1").arg(int(reason)), ChamberRun::describe(reason, setup)});
        said.push_back({QStringLiteral("not judged, no figures %1").arg(int(reason)),
                        ChamberRun::describe(reason, nullptr, Speech::Voice::English)});
    }
    for (int k = int(ProfileRefusal::Kind::UnknownKey); k <= int(ProfileRefusal::Kind::CannotRead); ++k) {
        ProfileRefusal r =
            ProfileRefusal::of(ProfileRefusal::Kind(k), QStringLiteral("ch1"), QStringLiteral("300"));
        r.outcome = Outcome::of(Outcome::Kind::NoReply);
        r.text = QStringLiteral("no such file");
        said.push_back({QStringLiteral("profile refusal %1").arg(k), englishText(r)});
        r.inFactory = true;
        said.push_back({QStringLiteral("profile refusal in factory %1").arg(k), englishText(r)});
    }
    for (int k = int(ProfileFault::Kind::NotJson); k <= int(ProfileFault::Kind::NotNumberNorWord); ++k) {
        ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::ProfileFile);
        r.fault.kind = ProfileFault::Kind(k);
        r.fault.key = QStringLiteral("offset1");
        r.fault.json.error = QJsonParseError::IllegalValue;
        r.fault.json.offset = 12;
        said.push_back({QStringLiteral("profile file %1").arg(k), englishText(r)});
    }
    return said;
}

class EnglishCatalogue : public ::testing::Test {
protected:
    void TearDown() override { Translator::apply(Translator::Language::Chinese); }
};

TEST_F(EnglishCatalogue, Kt70ctlSpeaksTheCatalogueForEveryTextItTakesFromTheLibraries)
{
    ASSERT_TRUE(Speech::englishAvailable());
    ASSERT_TRUE(Translator::apply(Translator::Language::English)); // as kt70ctl's main does
    expectEnglish(kt70ctlTexts());
    expectEnglish(recordTexts());
}

// The records stay English while a window speaks Chinese, and the window's words are the same texts'
// Chinese sources: one text, said in two voices.
TEST_F(EnglishCatalogue, RecordsAreEnglishWhileTheApplicationSpeaksChinese)
{
    ASSERT_TRUE(Translator::apply(Translator::Language::Chinese));
    expectEnglish(recordTexts());
    EXPECT_EQ(describeSioStatus(SIO_OK), QStringLiteral("正常"));
    const PortProblem busy = everyPortProblem().front();
    EXPECT_EQ(monitorText(port(), busy),
              QStringLiteral("串口 COM3 (/dev/ttyUSB0) 被其他程序占用: 进程 4300 minicom"));
    EXPECT_EQ(problemLine(port(), busy),
              QStringLiteral("COM3 (/dev/ttyUSB0): busy, held by process 4300 minicom"));
    EXPECT_EQ(describe(port(), busy, Speech::Voice::English), problemLine(port(), busy));
}

// The check itself: a text the catalogue lacks comes out as its Chinese source, and is caught.
TEST_F(EnglishCatalogue, ATextWithoutTranslationIsCaught)
{
    const QString missing = Speech::english("EnglishCatalogue", "这段文字没有译文");
    EXPECT_EQ(missing, QStringLiteral("这段文字没有译文"));
    EXPECT_TRUE(hasChinese(missing));
    // Plural forms come with their count, as tr() gives them.
    EXPECT_EQ(Speech::english("LogShow", "%n 行无法读取, 已略去", nullptr, 2),
              QStringLiteral("2 lines could not be read and were left out"));
    EXPECT_EQ(Speech::english("LogShow", "%n 行无法读取, 已略去", nullptr, 1),
              QStringLiteral("1 line could not be read and was left out"));
}

} // namespace
