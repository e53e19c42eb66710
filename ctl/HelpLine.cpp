/*
 * Lays out one help entry by adding words while tracking the length of the current line.
 */
#include "ctl/HelpLine.h"

#include <QStringList>

namespace {

constexpr int kWidth = 80;

} // namespace

QString helpLine(const QString& head, int column, const QString& text)
{
    const QString indent(column, QLatin1Char(' '));
    QString out = head.leftJustified(column);
    // A head that fills its column would touch the text, so the text starts on the next line.
    if (head.size() >= column)
        out = head + QLatin1Char('\n') + indent;
    int lineLength = column;
    bool first = true;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space: at length 74 a five-letter word just fits, a six-letter one wraps.
        if (!first && lineLength + 1 + word.size() > kWidth) {
            out += QLatin1Char('\n') + indent;
            lineLength = column;
            first = true;
        }
        if (!first) {
            out += QLatin1Char(' ');
            ++lineLength;
        }
        out += word;
        lineLength += int(word.size());
        first = false;
    }
    return out + QLatin1Char('\n');
}
