#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Hands a file or web address to the desktop, the way the Windows shell's "open" does: the item's
// default handler is started (a web address opens in the browser). Nothing waits for it and its
// outcome is not examined.
namespace ModOpenFile {

// Show states of the Windows shell that callers pass along.
inline constexpr int kShowNormal = 1;     // SW_SHOWNORMAL
inline constexpr int kShowNoActivate = 4; // SW_SHOWNOACTIVATE: show without taking the focus

// What actually launches the target. The default goes through QDesktopServices, which cannot pass
// a show state on; tests put in their own to see the call without starting anything.
using Opener = std::function<void(const QUrl& target, int show)>;

// Opens file (a web address or a path, relative paths taken from directory when not empty).
void ShellOpen(const QString& file, const QString& directory, int show);

// The target ShellOpen hands to the opener: a bare address becomes http://, an existing file
// relative to directory a file URL.
QUrl ShellTarget(const QString& file, const QString& directory);

// Replaces the opener and returns the one in place before; an empty function restores the default.
Opener setOpener(Opener opener);

} // namespace ModOpenFile
