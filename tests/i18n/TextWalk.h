#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QMenu;
class QWidget;

// Every text a window shows or speaks, found by walking its widgets and menus.
struct ShownText {
    QString where; // object name path and what the text is (caption, tool tip, item 3 ...)
    QString text;
};

std::vector<ShownText> shownTexts(const QWidget& window);
std::vector<ShownText> menuTexts(const QMenu& menu, const QString& where);

// Captions that do not fit their control at its font: "where: needs N px, has M px".
QStringList clippedTexts(const QWidget& window);

bool hasCjk(const QString& text);
