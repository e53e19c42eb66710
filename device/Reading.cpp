/*
 * Joins a raw word with its table row into a typed reading, and finds readings by parameter.
 */
#include "device/Reading.h"

Reading Reading::of(Param param, quint16 raw)
{
    const ParamInfo& p = info(param);
    Reading r;
    r.param = param;
    r.quantity = p.quantity;
    r.channel = p.channel;
    r.raw = raw;
    r.decimals = p.decimals;
    // Decoded even for a fault word: 0xF800 on ch1 gives -204.8, so look at fault first.
    r.value = valueOf(param, raw);
    r.unit = p.unit;
    r.fault = isFault(param, raw);
    return r;
}

std::optional<Reading> ReadResult::find(Param param) const
{
    for (const Reading& r : readings) {
        if (r.param == param)
            return r;
    }
    return std::nullopt;
}
