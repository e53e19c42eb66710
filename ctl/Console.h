#pragma once

#include <QString>

// Where kt70ctl's output goes: results on stdout (tables, JSON, CSV, hex), messages on stderr, one
// English line each, prefixed with the program's name so that they stand out in a script's log.
namespace Console {

void out(const QString& text);     // written as given, then flushed
void line(const QString& text);    // text and a line break on stdout
void message(const QString& text); // "kt70ctl: text" on stderr
// The last flush and close of stdout; false, with the reason said on stderr, when anything written there
// since the start did not arrive (a full disk behind "> file", /dev/full, a closed pipe).
bool finish();

} // namespace Console
