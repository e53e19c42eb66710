// "关于": the version and build, and each place the tool writes to with a button that opens it; in
// Chinese and in English, also after a change of language, and the path named where nothing opens it.
#include "about/AboutDialog.h"
#include "tests/i18n/TextWalk.h"
#include "translations/Translator.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Place = AboutDialog::Place;
using Language = Translator::Language;

// Each test gives the dialog a set of substitute services: four places inside a temporary folder,
// and an openUrl that records the address and answers with fileManager. A test then clicks the
// dialog's own buttons and compares what was recorded, what is on disk and what the note says.
class AboutDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The language is set through a static call and outlasts a test, so one that ends in English
    // would pass it on to the next, which expects to start in Chinese.
    void TearDown() override { Translator::apply(Language::Chinese); }

    // Only composes a name inside the temporary folder; nothing is created, so a folder found
    // there later was made by the dialog.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    AboutDialog::Services services()
    {
        AboutDialog::Services s;
        s.title = [] { return QStringLiteral("KT70"); };
        // Each row holds the place, the path its label shows and the folder its button opens. For
        // Settings and Databases the path is a file and the folder is its parent; for the other
        // two both are the same.
        s.folders = {
            {Place::Settings, path("config/kt70tool.conf"), path("config")},
            {Place::Records, path("records"), path("records")},
            {Place::Logs, path("data/traffic"), path("data/traffic")},
            {Place::Databases, path("data/units.sqlite"), path("data")},
        };
        // The lambda reads fileManager at the moment of the click, so a test can change the answer
        // while the dialog is open. It captures the fixture, which therefore has to outlive the
        // dialog.
        s.openUrl = [this](const QUrl& url) {
            opened.push_back(url);
            return fileManager;
        };
        return s;
    }

    QTemporaryDir dir;
    std::vector<QUrl> opened;
    bool fileManager = true;
};

struct LanguageRow {
    Language language;
    const char* title;
    const char* names[4];
    const char* open;
};

// The retranslation test picks rows by index: 0 has to stay Chinese and 1 English.
const LanguageRow kLanguages[] = {
    {Language::Chinese, "关于", {"设置", "记录", "日志", "数据库"}, "打开"},
    {Language::English, "About", {"Settings", "Records", "Logs", "Databases"}, "Open"},
};

void expectLanguage(const AboutDialog& dialog, const LanguageRow& row)
{
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(row.title));
    const std::vector<ShownText> texts = shownTexts(dialog);
    // The comparison is for the whole text, so a name that appears only as part of a longer label
    // does not count.
    for (const char* name : row.names)
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const ShownText& t) {
            return t.text == QString::fromUtf8(name);
        })) << name;
    for (const Place place : {Place::Settings, Place::Records, Place::Logs, Place::Databases})
        EXPECT_EQ(dialog.openButton(place)->text(), QString::fromUtf8(row.open));
    if (row.language == Language::English) {
        for (const ShownText& t : texts)
            EXPECT_FALSE(hasCjk(t.text)) << qPrintable(t.where + ": " + t.text);
    }
    const QStringList clipped = clippedTexts(dialog);
    EXPECT_TRUE(clipped.isEmpty()) << qPrintable(clipped.join('\n'));
}

TEST_F(AboutDialogTest, ShowsVersionBuildAndEveryPlaceWholeInEitherLanguage)
{
    for (const LanguageRow& row : kLanguages) {
        SCOPED_TRACE(int(row.language));
        // The language is set before the dialog is built, so this covers the texts given at
        // construction; the next test covers a change while it is open.
        ASSERT_TRUE(Translator::apply(row.language));
        AboutDialog dialog(services());
        dialog.show();
        expectLanguage(dialog, row);
        EXPECT_EQ(dialog.findChild<QLabel*>("aboutVersion")->text(), QStringLiteral(KT70_VERSION));
        EXPECT_TRUE(dialog.findChild<QLabel*>("aboutBuild")->text().contains("Qt " QT_VERSION_STR));
        EXPECT_EQ(dialog.pathLabel(Place::Settings)->text(), path("config/kt70tool.conf"));
        EXPECT_EQ(dialog.pathLabel(Place::Databases)->text(), path("data/units.sqlite"));
    }
}

TEST_F(AboutDialogTest, AChangeOfLanguageRetranslatesTheOpenDialog)
{
    AboutDialog dialog(services());
    dialog.show();
    const std::vector<ShownText> chinese = shownTexts(dialog);
    ASSERT_TRUE(Translator::apply(Language::English));
    expectLanguage(dialog, kLanguages[1]);
    ASSERT_TRUE(Translator::apply(Language::Chinese));
    expectLanguage(dialog, kLanguages[0]);
    const std::vector<ShownText> back = shownTexts(dialog);
    // The texts are compared pairwise by index, so unequal sizes have to stop the test before the
    // loop reads past the end of chinese.
    ASSERT_EQ(back.size(), chinese.size());
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].text, chinese[i].text) << qPrintable(back[i].where);
}

// The button opens the folder, made first when nothing has been written there yet; a file's row
// opens the folder that holds it.
TEST_F(AboutDialogTest, EachButtonOpensItsFolderMakingItWhenMissing)
{
    const struct {
        Place place;
        const char* folder;
    } rows[] = {{Place::Settings, "config"},
                {Place::Records, "records"},
                {Place::Logs, "data/traffic"},
                {Place::Databases, "data"}};
    AboutDialog dialog(services());
    // Shows that the folder is missing before any click, so its existence afterwards is the
    // button's doing.
    ASSERT_FALSE(QDir(path("records")).exists());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder);
        // Cleared per row, so that exactly one address per click can be required.
        opened.clear();
        dialog.openButton(row.place)->click();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front(), QUrl::fromLocalFile(path(row.folder)));
        EXPECT_TRUE(QDir(path(row.folder)).exists());
    }
    // isHidden() is used because this dialog is never shown: isVisible() would be false here
    // whatever the state of the note.
    EXPECT_TRUE(dialog.noteLabel()->isHidden());
}

TEST_F(AboutDialogTest, WhereNoFileManagerOpensTheFolderThePathIsNamedInTheWindowsLanguage)
{
    fileManager = false;
    AboutDialog dialog(services());
    dialog.show();
    dialog.openButton(Place::Logs)->click();
    ASSERT_FALSE(dialog.noteLabel()->isHidden());
    const QString chinese = dialog.noteLabel()->text();
    EXPECT_TRUE(chinese.endsWith(path("data/traffic"))) << qPrintable(chinese);
    EXPECT_TRUE(hasCjk(chinese)) << qPrintable(chinese);
    // The note is already on show when the language changes, so its sentence has to be rebuilt
    // around the same path.
    ASSERT_TRUE(Translator::apply(Language::English));
    const QString english = dialog.noteLabel()->text();
    EXPECT_TRUE(english.endsWith(path("data/traffic"))) << qPrintable(english);
    EXPECT_FALSE(hasCjk(english)) << qPrintable(english);

    fileManager = true; // one that opens clears the note
    dialog.openButton(Place::Records)->click();
    EXPECT_TRUE(dialog.noteLabel()->isHidden());
}

} // namespace
