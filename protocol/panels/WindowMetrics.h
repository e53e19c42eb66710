#pragma once

#include <QFont>
#include <QStringList>
#include <QtMath>

// The measures the windows are laid out in: places and sizes in twips (1/1440 inch of the logical
// DPI) and SimSun, with the free CJK faces closest to it standing in where it is not installed.

inline int twipsToPixels(int twips, int dpi)
{
    return qRound(double(twips) * dpi / 1440.0);
}

inline QFont simSunFont(double points)
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    return font;
}
