// Profiles as a whole: what loads, what the first fault is, and what a loaded one means.
#include "batch/BatchProfile.h"

#include "device/Profile.h"
#include "device/RegisterMap.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What `kt70ctl dump` writes for a configured module, as it stands.
const char* const kDump = R"({
    "id": 23100,
    "parameters": {"address": 7, "b1": 3950, "b2": 3435, "baud": "19200", "offset1": 0.5,
                   "offset2": -1.2, "parity": "even", "stop": "1"},
    "tool": "kt70ctl 1.2.0"
})";

// One profile that must be refused; the name only labels a failed check.
struct BadCase {
    const char* name;
    const char* json;
    const char* fault; // a part of the first fault's text
};

// A fault of the file itself is the batch's own text now, so that a window can say it in its
// language: its English must stay the line `kt70ctl apply` prints for the same file.
TEST(BatchProfileLoad, AFaultOfTheFileReadsAsKt70ctlApplySaysIt)
{
    // In order: cut off in the middle, a key given twice, a tool that is not text, an ID above
    // 65535, no parameters at all, and a parameter without a value.
    const char* const files[] = {
        "{\"parameters\": ",
        R"({"parameters": {"b1": 3950, "b1": 3435}})",
        R"({"tool": 2, "parameters": {"b1": 3950}})",
        R"({"id": 70000, "parameters": {"b1": 3950}})",
        R"({"name": "x"})",
        R"({"parameters": {"b1": null}})",
    };
    for (const char* json : files) {
        SCOPED_TRACE(json);
        const ProfileFault fault = Profile::fault(json);
        // Makes sure the case really is a fault for Profile too; otherwise the texts compared
        // below could agree by both being empty.
        ASSERT_NE(fault.kind, ProfileFault::Kind::None);
        const BatchProfileResult r = BatchProfile::parse(json, QStringLiteral("line.json"));
        ASSERT_FALSE(r.profile);
        // The batch's text must equal both the error that Profile::read() gives and the one
        // Profile::describe() builds from the typed fault, so the three cannot drift apart.
        EXPECT_EQ(r.error, Profile::read(json).error);
        EXPECT_EQ(r.error, Profile::describe(fault));
    }
}

// Every JSON fault Qt names: the batch says it in its own words, whose English is Qt's.
TEST(BatchProfileLoad, EveryJsonFaultReadsAsQtWordsIt)
{
    // Relies on Qt numbering these errors without gaps from UnterminatedObject to GarbageAtEnd.
    // NoError lies below the range and is left out.
    for (int e = QJsonParseError::UnterminatedObject; e <= QJsonParseError::GarbageAtEnd; ++e) {
        ProfileRefusal r = ProfileRefusal::of(ProfileRefusal::Kind::ProfileFile);
        r.fault.kind = ProfileFault::Kind::NotJson;
        r.fault.json.error = QJsonParseError::ParseError(e);
        // Any offset would do, as both texts are made from the same fault.
        r.fault.json.offset = 12;
        EXPECT_EQ(englishText(r), Profile::describe(r.fault)) << e;
    }
}

TEST(BatchProfileLoad, RefusesABadProfileNamingItsFirstFault)
{
    // Each case breaks one rule and is otherwise acceptable, except the last. Several sit right at
    // a limit: offset 12.8 is refused here while -12.8 loads further down, station 248 is just
    // past the highest one, and a band of 0 is refused like a negative one. Values between two
    // steps, such as 0.55 for a register in tenths, are refused and not rounded.
    const BadCase cases[] = {
        {"not json", "{\"parameters\": ", "not JSON"},
        {"no parameters", R"({"name": "x"})", "no \"parameters\""},
        {"offset out of range", R"({"parameters": {"offset1": 12.8}})", "offset1"},
        {"address out of range", R"({"parameters": {"address": 248}})", "address"},
        {"unknown parameter", R"({"parameters": {"offset3": 1}})", "offset3"},
        {"read-only parameter", R"({"parameters": {"ch1": 25}})", "ch1"},
        {"baud not a module rate", R"({"parameters": {"baud": 14400}})", "baud"},
        {"typo at the top", R"({"parameters": {"b1": 3950}, "chek": {}})", "unknown key \"chek\""},
        {"factory rate", R"({"parameters": {"b1": 3950}, "factory": {"baud": 1234}})", "factory baud 1234"},
        {"factory station", R"({"parameters": {"b1": 3950}, "factory": {"address": 0}})",
         "factory address 0"},
        {"factory parity", R"({"parameters": {"b1": 3950}, "factory": {"parity": "mark"}})",
         "factory parity"},
        {"factory stop", R"({"parameters": {"b1": 3950}, "factory": {"stop": 3}})", "factory stop bits"},
        {"factory key", R"({"parameters": {"b1": 3950}, "factory": {"rate": 9600}})", "unknown key \"rate\""},
        {"apply word", R"({"parameters": {"b1": 3950}, "line-settings-apply": "later"})", "later"},
        {"check of a setting",
         R"({"parameters": {"b1": 3950}, "check": {"b1": {"reference": 1, "band": 1}}})",
         "only ch1, ch2 and module-temp"},
        {"check without band", R"({"parameters": {"b1": 3950}, "check": {"ch1": {"reference": 25}}})",
         "check \"ch1\" needs"},
        {"check with zero band",
         R"({"parameters": {"b1": 3950}, "check": {"ch2": {"reference": 25, "band": 0}}})", "band 0"},
        {"check with negative band",
         R"({"parameters": {"b1": 3950}, "check": {"ch2": {"reference": 25, "band": -0.5}}})", "band -0.5"},
        {"check given twice",
         R"({"parameters": {"b1": 3950}, "check": {"ch1": {"reference": 25, "band": 9},
             "ch1": {"reference": 25, "band": 0.1}}})",
         "\"check.ch1\" is given twice"},
        {"address between two stations", R"({"parameters": {"address": 7.5}})",
         "address holds whole numbers: 7 or 8, not 7.5"},
        {"offset with hundredths", R"({"parameters": {"offset2": 0.55}})",
         "offset2 holds tenths: 0.5 or 0.6"},
        {"check reference out of range",
         R"({"parameters": {"b1": 3950}, "check": {"ch1": {"reference": 4000, "band": 1}}})",
         "reference 4000"},
        {"name not text", R"({"parameters": {"b1": 3950}, "name": 5})", "\"name\""},
        // Only the first of two faults is named.
        {"first of two", R"({"parameters": {"address": 300, "offset2": 20}})", "address: 300"},
    };
    for (const BadCase& c : cases) {
        const BatchProfileResult r = BatchProfile::parse(QByteArray(c.json), QStringLiteral("p.json"));
        EXPECT_FALSE(r.profile) << c.name;
        // Only a part of the text is compared, so the wording around it may change without
        // breaking the case.
        EXPECT_TRUE(r.error.contains(QLatin1String(c.fault))) << c.name << ": " << r.error.toStdString();
        // Matters for the last case alone: its address 300 and its offset2 of 20 are both out of
        // range, and the error must stop at the address. The other cases may name offset2.
        EXPECT_FALSE(r.error.contains(QLatin1String("offset2")) && QLatin1String(c.name) == "first of two");
    }
}

TEST(BatchProfileLoad, AcceptsGoodProfilesWithWhatTheyMean)
{
    // One profile that must load, with the line it expects the module on at first, the line it
    // leaves the module on, and the number of its checks.
    struct GoodCase {
        const char* name;
        const char* json;
        PortSettings factory; // the factory line over station 1 at 9600 8N1
        PortSettings target;
        bool afterRestart;
        int checks;
    };
    // The default settings, which hold when a profile has no factory part and sets no line
    // parameter.
    PortSettings plain;
    PortSettings moved;
    // These are the address, baud and parity of the dump above; its one stop bit is already the
    // default.
    moved.station = 7;
    moved.baud = 19200;
    moved.parity = PortSettings::Parity::Even;
    PortSettings factory2400;
    factory2400.baud = 2400;
    factory2400.station = 3;
    factory2400.stopBits = PortSettings::StopBits::Two;
    // Starts as a copy of the factory line because that profile sets only the address: 2400 baud
    // and two stop bits must survive the move from station 3 to 9.
    PortSettings factory2400Moved = factory2400;
    factory2400Moved.station = 9;
    const GoodCase cases[] = {
        {"a dump as it stands", kDump, plain, moved, false, 0},
        {"values only", R"({"parameters": {"offset1": -12.8, "b2": 65535}})", plain, plain, false, 0},
        {"factory line and restart",
         R"({"parameters": {"address": 9}, "factory": {"baud": 2400, "address": 3, "stop": 2},
             "line-settings-apply": "after-restart"})",
         factory2400, factory2400Moved, true, 0},
        {"checks",
         R"({"parameters": {"b1": 3950}, "check": {"ch1": {"reference": 25, "band": 0.5},
             "module-temp": {"reference": 30, "band": 10}}})",
         plain, plain, false, 2},
    };
    for (const GoodCase& c : cases) {
        const BatchProfileResult r =
            BatchProfile::parse(QByteArray(c.json), QStringLiteral("/x/line-a.json"));
        // Has to end the test on failure, since the profile is dereferenced below.
        ASSERT_TRUE(r.profile) << c.name << ": " << r.error.toStdString();
        // The profile's factory part is laid over the defaults, so keys it leaves out keep their
        // default.
        const PortSettings f = r.profile->factory.over(PortSettings{});
        EXPECT_EQ(f, c.factory) << c.name;
        // The target is worked out from the factory line, not from the defaults: parameters that
        // the profile does not set stay as the factory line has them.
        EXPECT_EQ(r.profile->target(f), c.target) << c.name;
        EXPECT_EQ(r.profile->applyAfterRestart, c.afterRestart) << c.name;
        EXPECT_EQ(r.profile->checks.size(), c.checks) << c.name;
        // None of these profiles has a name of its own, so the file's name without folder and
        // extension stands in: /x/line-a.json gives line-a.
        EXPECT_EQ(r.profile->name, QStringLiteral("line-a")) << c.name;
    }
}

TEST(BatchProfileLoad, KeepsTheNameTheHashAndTheChecksBands)
{
    const QByteArray json = R"({"name": "Line A", "parameters": {"b1": 3950},
        "check": {"ch2": {"reference": 24.5, "band": 0.3}}})";
    const BatchProfileResult r = BatchProfile::parse(json, QStringLiteral("p.json"));
    ASSERT_TRUE(r.profile) << r.error.toStdString();
    // A name in the profile wins over the file's name, which would have given p.
    EXPECT_EQ(r.profile->name, QStringLiteral("Line A"));
    // The hash covers the raw bytes of the file, not the parsed values, so a change of spacing
    // alone also gives another hash. It is kept as hex text: 32 bytes make 64 characters.
    EXPECT_EQ(r.profile->sha256, QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(r.profile->sha256.size(), 64);
    ASSERT_EQ(r.profile->checks.size(), 1);
    EXPECT_EQ(r.profile->checks[0].param, Param::Ch2);
    EXPECT_DOUBLE_EQ(r.profile->checks[0].reference, 24.5);
    EXPECT_DOUBLE_EQ(r.profile->checks[0].band, 0.3);
    // A changed byte is another profile.
    const BatchProfileResult other = BatchProfile::parse(QByteArray(json).replace("3950", "3951"), "p.json");
    ASSERT_TRUE(other.profile);
    EXPECT_NE(other.profile->sha256, r.profile->sha256);
}

TEST(BatchProfileLoad, AFileThatCannotBeReadIsNamed)
{
    QTemporaryDir dir;
    // The folder is new and empty, so the file cannot exist.
    const BatchProfileResult r = BatchProfile::load(dir.filePath(QStringLiteral("missing.json")));
    EXPECT_FALSE(r.profile);
    EXPECT_TRUE(r.error.contains(QLatin1String("missing.json"))) << r.error.toStdString();
}

// A profile far past any real one is refused before it is parsed: a valid JSON object padded with
// whitespace would otherwise be read, held and parsed whole.
TEST(BatchProfileLoad, AFileOverOneMebibyteIsRefusedBeforeParsing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"parameters": {"offset1": 0.5})");
    // The blanks stand between the two closing braces, where JSON allows them. The content is
    // therefore valid at any length, and only the size, twice the limit, can be the reason for the
    // refusal.
    f.write(QByteArray(2 * 1024 * 1024, ' '));
    f.write("}");
    f.close();
    const BatchProfileResult r = BatchProfile::load(path);
    EXPECT_FALSE(r.profile);
    // The text must name the limit; a JSON fault here would mean that the file had been parsed.
    EXPECT_TRUE(r.error.contains(QLatin1String("larger than 1024 KiB"))) << r.error.toStdString();
}

} // namespace
