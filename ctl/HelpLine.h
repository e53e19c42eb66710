#pragma once

#include <QString>

// One entry of a help list: the head padded to its column, the text after it wrapped at 80 columns with
// the continuation lines under the text, so that `--help` reads in any terminal.
QString helpLine(const QString& head, int column, const QString& text);
