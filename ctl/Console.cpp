#include "ctl/Console.h"

#include <cstdio>

namespace Console {

void out(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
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

} // namespace Console
