/*
 * Redraws a single status line on stderr and remembers its text and width for the next redraw. A
 * caller builds the text with scanText() or detectText() and hands it to show(); end() breaks the
 * line and clears that state, and the destructor calls it as well.
 */
#include "ctl/ProgressLine.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

QString ProgressLine::scanText(int station, int last, int found)
{
    return QStringLiteral("scan: station %1/%2, %3 found").arg(station).arg(last).arg(found);
}

QString ProgressLine::detectText(const std::vector<Port>& ports, int found)
{
    QStringList parts;
    for (const Port& p : ports) {
        // Tested before the rate, so a port that finished without trying one reads "done" and not
        // "opening".
        if (p.done)
            parts << QStringLiteral("%1 done").arg(p.name);
        else if (p.baud == 0)
            parts << QStringLiteral("%1 opening").arg(p.name);
        else
            parts << QStringLiteral("%1 %2 (%3/%4)").arg(p.name).arg(p.baud).arg(p.tried).arg(p.rates);
    }
    QString text = QStringLiteral("detect: ") + parts.join(QStringLiteral(", "));
    if (found > 0)
        text += QStringLiteral(", %1 found").arg(found);
    return text;
}

QString ProgressLine::overwrite(int previousWidth, const QString& text)
{
    // Going from 20 characters to 15 adds 5 blanks; a longer text would give a negative count,
    // hence the floor of 0.
    const int blanks = std::max(0, previousWidth - int(text.size()));
    return QLatin1Char('\r') + text + QString(blanks, u' ');
}

ProgressLine::ProgressLine(bool enabled) : m_enabled(enabled) {}

ProgressLine::~ProgressLine()
{
    end();
}

bool ProgressLine::stderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void ProgressLine::show(const QString& text)
{
    if (!m_enabled || text == m_shown)
        return;
    std::fputs(overwrite(m_width, text).toUtf8().constData(), stderr);
    std::fflush(stderr);
    m_width = int(text.size());
    m_shown = text;
}

void ProgressLine::end()
{
    // A width of 0 means the line is already ended, so the destructor after an explicit end() adds
    // no empty line.
    if (!m_enabled || m_width == 0)
        return;
    std::fputs("\n", stderr);
    std::fflush(stderr);
    m_width = 0;
    m_shown.clear();
}
