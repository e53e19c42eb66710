/*
 * Maps steps to their stored words and back, and finds a unit's value by parameter. Both
 * directions scan the one table, so a word from stepName() reads back as the same step.
 */
#include "batch/UnitRecord.h"

#include <array>

namespace {

struct StepRow {
    BatchStep step;
    const char* name;
};

// A step without a row here gets a null name. Changing a word makes stepFromName() miss the rows
// already stored under the old one.
constexpr std::array<StepRow, 10> kSteps = {{
    {BatchStep::Wait, "wait"},
    {BatchStep::Identify, "identify"},
    {BatchStep::ReadBefore, "read-before"},
    {BatchStep::Write, "write"},
    {BatchStep::Follow, "follow"},
    {BatchStep::Restart, "restart"},
    {BatchStep::ReadBack, "read-back"},
    {BatchStep::Check, "check"},
    {BatchStep::Record, "record"},
    {BatchStep::Done, "done"},
}};

} // namespace

QString stepName(BatchStep step)
{
    for (const StepRow& row : kSteps) {
        if (row.step == step)
            return QLatin1String(row.name);
    }
    return QString();
}

std::optional<BatchStep> stepFromName(const QString& name)
{
    for (const StepRow& row : kSteps) {
        if (name == QLatin1String(row.name))
            return row.step;
    }
    return std::nullopt;
}

UnitValue* UnitRecord::value(Param param)
{
    // The pointer leads into values and holds only until that vector is changed.
    for (UnitValue& v : values) {
        if (v.param == param)
            return &v;
    }
    return nullptr;
}

const UnitValue* UnitRecord::value(Param param) const
{
    return const_cast<UnitRecord*>(this)->value(param);
}
