#pragma once

#include <QString>
#include <QVector>

#include <optional>

// "1,2,5-8": stations ascending, each once, inside 1..247; nothing for anything else.
std::optional<QVector<int>> parseStationList(const QString& text);
