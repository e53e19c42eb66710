#pragma once

#include <QString>

#include <vector>

// The one line of progress that kt70ctl's long commands (scan, detect) keep on stderr while they run,
// rewritten in place. Only a person at a terminal sees it: with stderr a file or a pipe nothing is
// written, so that scripts and logs read exactly the messages they read before.
class ProgressLine {
public:
    // One port of a detect run as the line tells it.
    struct Port {
        QString name;  // COM3
        int baud = 0;  // the rate being tried; 0 before the first
        int tried = 0; // rates tried so far, the current one included
        int rates = 0; // rates to try in all
        bool done = false;
    };

    static QString scanText(int station, int last, int found);
    static QString detectText(const std::vector<Port>& ports, int found);
    // What takes the place of a line previousWidth characters wide: back to the line's start, the new
    // text, and blanks over what would be left of the old one.
    static QString overwrite(int previousWidth, const QString& text);

    // Shown only when enabled (by default: stderr is a terminal).
    explicit ProgressLine(bool enabled = stderrIsTerminal());
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const QString& text);
    // Ends the line (a line break after the last text) so that a message or the result starts on a line
    // of its own; show() after it begins a new one.
    void end();

    static bool stderrIsTerminal();

private:
    bool m_enabled;
    int m_width = 0; // of the text on the line now; 0 when none is
    QString m_shown;
};
