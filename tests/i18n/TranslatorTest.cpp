// Which language the tool speaks: the desktop's locale, the technician's choice, its stored form.
#include "translations/Translator.h"
#include "app/LanguageMenu.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Choice = Translator::Choice;
using Language = Translator::Language;

struct ResolveRow {
    Choice choice;
    const char* locale;
    Language expected;
};

TEST(Translator, ResolvesChoiceAgainstTheDesktopLocale)
{
    // With Automatic, the English locales give English and the others, "C" included, fall back to
    // Chinese. With an explicit choice the locale must make no difference, which the last three
    // rows check by pairing it with a locale that points elsewhere.
    const ResolveRow rows[] = {
        {Choice::Automatic, "zh_CN", Language::Chinese}, {Choice::Automatic, "zh_TW", Language::Chinese},
        {Choice::Automatic, "en_US", Language::English}, {Choice::Automatic, "en_GB", Language::English},
        {Choice::Automatic, "C", Language::Chinese},     {Choice::Automatic, "de_DE", Language::Chinese},
        {Choice::Automatic, "ja_JP", Language::Chinese}, {Choice::Chinese, "en_US", Language::Chinese},
        {Choice::English, "zh_CN", Language::English},   {Choice::English, "C", Language::English},
    };
    for (const ResolveRow& row : rows)
        EXPECT_EQ(Translator::resolve(row.choice, QLocale(QString::fromLatin1(row.locale))), row.expected)
            << row.locale << " choice " << int(row.choice);
}

TEST(Translator, StoredKeysRoundTripAndUnknownMeansAutomatic)
{
    // key and fromKey must be inverses for all three choices, or a saved choice would come back as
    // another one after a restart.
    for (const Choice c : {Choice::Automatic, Choice::Chinese, Choice::English})
        EXPECT_EQ(Translator::fromKey(Translator::key(c)), c);
    EXPECT_EQ(Translator::key(Choice::English), QStringLiteral("en"));
    // Reading is more lenient than writing: spaces around the key and capital letters are
    // accepted, though key itself gives "en".
    EXPECT_EQ(Translator::fromKey(QStringLiteral(" EN ")), Choice::English);
    // A key must match as a whole: "english" begins with "en" and still means Automatic, and a
    // bare number is not taken for an enum value.
    for (const char* junk : {"", "fr", "english", "1"})
        EXPECT_EQ(Translator::fromKey(QString::fromLatin1(junk)), Choice::Automatic) << junk;
}

TEST(Translator, EnglishCatalogueTranslatesAndChineseRemovesIt)
{
    ASSERT_TRUE(Translator::apply(Language::English));
    EXPECT_EQ(Translator::current(), Language::English);
    EXPECT_EQ(QCoreApplication::translate("ShellTable", "打开"), QStringLiteral("Open"));
    EXPECT_EQ(QCoreApplication::translate("ReplyDecoder", "错误"), QStringLiteral("Fault"));
    // If the second call installed the catalogue again, a single change to Chinese could leave one
    // copy behind, and the last lookup would still give "Open".
    ASSERT_TRUE(Translator::apply(Language::English)); // twice is once
    ASSERT_TRUE(Translator::apply(Language::Chinese));
    EXPECT_EQ(Translator::current(), Language::Chinese);
    // The source strings are themselves Chinese, so with no catalogue installed translate returns
    // its argument unchanged.
    EXPECT_EQ(QCoreApplication::translate("ShellTable", "打开"), QStringLiteral("打开"));
}

// Qt's own buttons and dialogs speak the tool's language: a Chinese window has no "OK" or "Look in:".
struct QtTextRow {
    Language language;
    const char* ok;
    const char* cancel;
    const char* yes;
    const char* lookIn;
};

TEST(Translator, QtOwnButtonsAndFileDialogSpeakTheLanguageChosen)
{
    const QtTextRow rows[] = {
        {Language::Chinese, "确定", "取消", "是(&Y)", "查找范围："},
        {Language::English, "OK", "Cancel", "&Yes", "Look in:"},
        {Language::Chinese, "确定", "取消", "是(&Y)", "查找范围："}, // and back
    };
    for (const QtTextRow& row : rows) {
        ASSERT_TRUE(Translator::apply(row.language));
        // The box and the dialog are built anew in each round, after apply, so this checks the
        // texts they take at creation and not the retranslation of open ones.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QString::fromUtf8(row.ok));
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(row.cancel));
        EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8(row.yes));
        QFileDialog dialog;
        // A native dialog would have no Qt label to find; Qt's own dialog holds it as a child
        // named "lookInLabel".
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QString::fromUtf8(row.lookIn));
    }
    // The language applies to the whole process, so it is set back for the tests that run after
    // this one.
    Translator::apply(Language::Chinese);
}

TEST(Translator, StartUpAppliesTheStoredChoice)
{
    // The directory is declared before the settings and so destroyed after them: the ini file is
    // written out before its directory is removed.
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/kt70tool.ini", QSettings::IniFormat);
    settings.setValue("Config/Language", "en");
    LanguageMenu::applyStored(&settings);
    EXPECT_EQ(Translator::current(), Language::English);
    // Starting from English, this shows that a stored choice replaces the language in force, and
    // it leaves Chinese behind.
    settings.setValue("Config/Language", "zh");
    LanguageMenu::applyStored(&settings);
    EXPECT_EQ(Translator::current(), Language::Chinese);
}

// Run by CTest once per locale, with the environment a desktop in that locale sets.
TEST(DesktopLocale, AutomaticFollowsTheEnvironment)
{
    const QString expected = qEnvironmentVariable("KT70_EXPECT_LANGUAGE");
    ASSERT_FALSE(expected.isEmpty()) << "run with KT70_EXPECT_LANGUAGE and LC_ALL set (CTest does)";
    // Without settings there is no stored choice, so the locale decides: under an en_US
    // environment KT70_EXPECT_LANGUAGE has to say "English".
    LanguageMenu::applyStored(nullptr);
    // The result is kept before the language is set back, so a failing comparison cannot leave
    // English in force.
    const Language language = Translator::current();
    Translator::apply(Language::Chinese);
    EXPECT_EQ(language == Language::English ? QStringLiteral("English") : QStringLiteral("Chinese"), expected)
        << qPrintable(QLocale::system().name());
}

} // namespace
