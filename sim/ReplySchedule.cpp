#include "sim/ReplySchedule.h"

#include <algorithm>

qsizetype ReplySchedule::dueBy(Clock::time_point now) const
{
    if (now < start)
        return 0;
    if (character.count() <= 0)
        return size;
    return std::min<qsizetype>(size, qsizetype((now - start) / character));
}

ReplySchedule::Clock::time_point ReplySchedule::nextWrite(qsizetype sent) const
{
    const qsizetype perChunk =
        character.count() > 0 ? std::max<qsizetype>(1, qsizetype(Clock::duration(kChunk) / character)) : size;
    return doneAt(std::min(size, sent + perChunk));
}
