#pragma once

#include <QTranslator>

// The English of the shared libraries' messages (traffic log, calibration refusals), whose source
// texts are the window's Chinese: kt70ctl says everything in English, and it ships no translation files of
// its own.
class EnglishMessages : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
