/*
 * Gives a text either in the application's current language or in English from a catalogue of its
 * own. say() leaves the current language to Qt's installed translators; english() asks the private
 * catalogue and falls back to the source text. The catalogue is loaded at the first call that
 * needs it and shared from then on.
 */
#include "translations/Speech.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Loaded once, never installed: reading it leaves the application's language as it is.
const QTranslator& englishCatalogue()
{
    // A failed load warns once and leaves an empty translator, in which no text is found. The
    // object is not deleted, so the reference stays good until the program ends.
    static const QTranslator* catalogue = [] {
        auto* translator = new QTranslator;
        if (!translator->load(QStringLiteral(":/i18n/kt70tool_en.qm")))
            qWarning("the English catalogue :/i18n/kt70tool_en.qm could not be loaded");
        return translator;
    }();
    return *catalogue;
}

} // namespace

QString Speech::say(Voice voice, const char* context, const char* source, const char* disambiguation, int n)
{
    if (voice == Voice::Current)
        return QCoreApplication::translate(context, source, disambiguation, n);
    return english(context, source, disambiguation, n);
}

QString Speech::english(const char* context, const char* source, const char* disambiguation, int n)
{
    QString text = englishCatalogue().translate(context, source, disambiguation, n);
    // A null string is Qt's sign that the catalogue has no such text.
    if (text.isNull())
        text = QString::fromUtf8(source);
    // QTranslator uses n only to choose the plural form; filling in %n is otherwise done by
    // QCoreApplication::translate(), which is bypassed here. With n = 3, "%n polls" becomes "3
    // polls"; the default of -1 leaves the text alone.
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

bool Speech::englishAvailable()
{
    return !englishCatalogue().isEmpty();
}
