#pragma once

#include <QString>

// Whose words a text is made in. A window speaks the language the technician chose; what is kept or
// handed on (records, summaries, reports, kt70ctl's lines) is English whatever a window speaks, and
// takes that English from the same compiled-in catalogue as the window's English, so that a text is
// written once, as its Chinese source, with its English in the translation file.
class Speech {
public:
    enum class Voice {
        Current, // the language the application speaks now
        English, // the catalogue's English, also while the application speaks Chinese
    };

    // The source text in the voice's language; %n replaced by n when n >= 0, as tr() does.
    static QString say(Voice voice, const char* context, const char* source,
                       const char* disambiguation = nullptr, int n = -1);
    static QString english(const char* context, const char* source, const char* disambiguation = nullptr,
                           int n = -1);

    // False when the English catalogue could not be loaded: english() then gives the source texts.
    static bool englishAvailable();
};
