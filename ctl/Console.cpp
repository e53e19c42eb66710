#include "ctl/Console.h"

#include "fileio/SystemReason.h"

#include <cerrno>
#include <cstdio>

namespace {

int g_outError = 0; // the first failure of a write to stdout

void noteFailure()
{
    if (g_outError == 0)
        g_outError = errno != 0 ? errno : EIO;
}

} // namespace

namespace Console {

void out(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0)
        noteFailure();
}

void line(const QString& text)
{
    out(text + QLatin1Char('\n'));
}

void message(const QString& text)
{
    std::fprintf(stderr, "kt70ctl: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

bool finish()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        noteFailure();
    // Some file systems say only at close that the data did not go.
    errno = 0;
    if (std::fclose(stdout) != 0 && errno != EBADF)
        noteFailure();
    if (g_outError == 0)
        return true;
    message(QStringLiteral("cannot write standard output: %1").arg(SystemReason::of(g_outError)));
    return false;
}

} // namespace Console
