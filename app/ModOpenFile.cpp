/*
 * Resolves a file or address to a URL and passes it to a replaceable opener, which is the
 * desktop's unless setOpener() put in another.
 */
#include "app/ModOpenFile.h"

#include <QDesktopServices>

namespace ModOpenFile {

namespace {

void openWithDesktop(const QUrl& target, int /*show*/)
{
    // Like the shell's result, the desktop's answer is not examined.
    QDesktopServices::openUrl(target);
}

// Returns a reference so that setOpener() can replace the stored function; being a local static,
// it is set up on first use.
Opener& currentOpener()
{
    static Opener opener = openWithDesktop;
    return opener;
}

} // namespace

QUrl ShellTarget(const QString& file, const QString& directory)
{
    return QUrl::fromUserInput(file, directory);
}

void ShellOpen(const QString& file, const QString& directory, int show)
{
    currentOpener()(ShellTarget(file, directory), show);
}

Opener setOpener(Opener opener)
{
    // The old opener is moved out before the new one is stored, so a caller can restore it by
    // passing the result back in.
    Opener previous = std::move(currentOpener());
    currentOpener() = opener ? std::move(opener) : Opener(openWithDesktop);
    return previous;
}

} // namespace ModOpenFile
