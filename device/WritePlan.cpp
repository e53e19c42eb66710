#include "device/WritePlan.h"

#include "device/RegisterMap.h"

#include <algorithm>

namespace {

// Line-changing parameters go after every other one; among them the address first (the reply to it
// still comes on the old framing and rate), then the framing, the rate last.
int order(Param p)
{
    switch (p) {
    case Param::Address:
        return 1;
    case Param::Parity:
        return 2;
    case Param::Stop:
        return 3;
    case Param::Baud:
        return 4;
    default:
        return 0;
    }
}

} // namespace

WritePlan WritePlan::from(const QList<Assignment>& assignments)
{
    WritePlan plan;
    for (const Assignment& a : assignments) {
        const std::optional<Param> param = findParam(a.name);
        if (!param) {
            Outcome unknown = Outcome::of(Outcome::Kind::UnknownParameter);
            unknown.name = a.name;
            plan.error = unknown;
            break;
        }
        const Encoded encoded = encodeText(*param, a.value);
        if (!encoded.ok()) {
            plan.error = encoded.error;
            plan.error->param = *param;
            break;
        }
        plan.writes.push_back({*param, encoded.raw, valueOf(*param, encoded.raw)});
    }
    if (plan.error) {
        plan.writes.clear();
        return plan;
    }
    std::stable_sort(plan.writes.begin(), plan.writes.end(),
                     [](const PlannedWrite& a, const PlannedWrite& b) {
                         return order(a.param) < order(b.param) ||
                                (order(a.param) == order(b.param) && info(a.param).reg < info(b.param).reg);
                     });
    return plan;
}
