/*
 * Switches the running application between its Chinese source texts and the English catalogue, and
 * turns the user's choice into a settings key and back. A choice goes through resolve() to a
 * language and then to apply(), which swaps the translators. The two guarded pointers are the
 * whole state: the tool's English catalogue and Qt's Chinese one, not both at once. The
 * application object must exist before apply(), as it becomes the translators' parent.
 */
#include "translations/Translator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace {

const QString kEnglishCatalogue = QStringLiteral(":/i18n/kt70tool_en.qm");

struct KeyRow {
    Translator::Choice choice;
    const char* key;
};
// Automatic stays first: key() falls back to the first row.
constexpr KeyRow kKeys[] = {
    {Translator::Choice::Automatic, "auto"},
    {Translator::Choice::Chinese, "zh"},
    {Translator::Choice::English, "en"},
};

// Qt's own texts (standard buttons, file dialogs) for the Chinese the tool speaks; Qt's source
// texts are English. From qt6-translations-l10n; without it Qt's dialogs stay English.
const QString kQtCatalogue = QStringLiteral("qtbase_zh_CN");

// Owned by the application object, so they go with it.
QPointer<QTranslator> g_installed;
// A QPointer turns null when its object is deleted, here or by the application, so a plain test
// tells whether a catalogue is in place.
QPointer<QTranslator> g_qtChinese;

void removeQtChinese()
{
    QCoreApplication::removeTranslator(g_qtChinese);
    delete g_qtChinese;
}

// A failed load is not reported: the pointer stays null, and the next apply() of Chinese tries
// again.
void installQtChinese()
{
    if (g_qtChinese)
        return;
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (translator->load(kQtCatalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        g_qtChinese = translator.release();
        QCoreApplication::installTranslator(g_qtChinese);
    }
}

} // namespace

Translator::Language Translator::resolve(Choice choice, const QLocale& desktop)
{
    switch (choice) {
    case Choice::Chinese:
        return Language::Chinese;
    case Choice::English:
        return Language::English;
    case Choice::Automatic:
        break;
    }
    return desktop.language() == QLocale::English ? Language::English : Language::Chinese;
}

QString Translator::key(Choice choice)
{
    for (const KeyRow& row : kKeys)
        if (row.choice == choice)
            return QString::fromLatin1(row.key);
    return QString::fromLatin1(kKeys[0].key);
}

Translator::Choice Translator::fromKey(const QString& key)
{
    // Spaces and case are forgiven, so " EN " reads as English.
    const QString wanted = key.trimmed().toLower();
    for (const KeyRow& row : kKeys)
        if (wanted == QLatin1String(row.key))
            return row.choice;
    return Choice::Automatic;
}

bool Translator::apply(Language language)
{
    // Before the first call nothing is installed, so current() already says Chinese while Qt's own
    // texts are still English. Chinese therefore counts as done only once Qt's catalogue is in.
    if (language == current() && (language == Language::English || g_qtChinese))
        return true;
    bool ok = true;
    if (language == Language::Chinese) {
        QCoreApplication::removeTranslator(g_installed);
        delete g_installed;
        installQtChinese();
    } else {
        // Loaded before anything is taken down, so a failure leaves the present language whole.
        // The early return above means g_installed is null here, so no older translator is lost.
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (!translator->load(kEnglishCatalogue))
            return false;
        removeQtChinese();
        g_installed = translator.release();
        ok = QCoreApplication::installTranslator(g_installed);
    }
    // Qt posts the windows their LanguageChange; delivered now, the change is done when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return ok;
}

Translator::Language Translator::current()
{
    return g_installed ? Language::English : Language::Chinese;
}
