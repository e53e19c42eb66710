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

inline QStringList simSunFamilies()
{
    return {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
            QStringLiteral("Noto Sans CJK SC")};
}

inline QFont simSunFont(double points)
{
    QFont font;
    font.setFamilies(simSunFamilies());
    font.setPointSizeF(points);
    return font;
}

// The English window's face: the CJK faces draw Latin as an afterthought ("l" and "1" alike in AR
// PL UMing), so Latin text takes a face made for it, the CJK faces behind for anything else. A Latin
// face is larger than a CJK face's Latin at one size: drawn at kLatinScale of it, the captions take
// the room the window's layout gives them.
constexpr double kLatinScale = 0.9;

inline QFont latinFont(double points)
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")} +
                     simSunFamilies());
    font.setPointSizeF(points * kLatinScale);
    return font;
}
