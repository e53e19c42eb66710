#pragma once

#include <QLocale>
#include <QString>

// Which language the tool speaks. The Chinese texts in the sources are the tool's own; English
// comes from the embedded catalogue. Installing or removing it makes Qt send every widget a
// LanguageChange event, so open windows retranslate without a restart.
class Translator {
public:
    enum class Choice { Automatic, Chinese, English }; // what the technician picked
    enum class Language { Chinese, English };          // what the tool then speaks

    // Automatic follows the desktop: an English locale gives English, anything else (Chinese, C,
    // POSIX, a language without a catalogue) the source texts.
    static Language resolve(Choice choice, const QLocale& desktop);

    // The value stored in the settings, and back; anything unknown reads as Automatic.
    static QString key(Choice choice);
    static Choice fromKey(const QString& key);

    // Makes the application speak a language, Qt's own dialogs and buttons included; false if the
    // tool's catalogue could not be loaded.
    static bool apply(Language language);
    static Language current();
};
