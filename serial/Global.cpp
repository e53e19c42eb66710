/*
 * Keeps the rates that sioBaudRateForCode() gives for codes 0 to 19, as text and as code, in two
 * parallel arrays that each lookup function fills on first use.
 */
#include "serial/Global.h"

#include "serial/Sio.h"

#include <array>

namespace Global {
namespace {

bool g_tablesReady = false;
std::array<QString, kBaudEntries> g_baudStr;
std::array<qint16, kBaudEntries> g_baudCode{};

} // namespace

void InitTables()
{
    if (g_tablesReady)
        return;
    static_assert(kBaudEntries == kSioBaudCodes);
    for (int i = 0; i < kBaudEntries; ++i) {
        g_baudStr[i] = QString::number(sioBaudRateForCode(i));
        g_baudCode[i] = qint16(i);
    }
    g_tablesReady = true;
}

qint32 GetBaudCode(qint32 baud)
{
    InitTables();
    for (int i = 0; i < kBaudEntries; ++i) {
        // The text is parsed back, so rates are compared as numbers.
        if (g_baudStr[i].toInt() == baud)
            return g_baudCode[i];
    }
    return -1;
}

const QString& BaudStr(int i)
{
    InitTables();
    // An index outside 0 to 19 makes at() throw std::out_of_range.
    return g_baudStr.at(i);
}

qint16 BaudCode(int i)
{
    InitTables();
    return g_baudCode.at(i);
}

} // namespace Global
