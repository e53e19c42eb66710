// The operations table's rows must hold together: a request asks for one block of adjacent registers,
// and each reply is found again by a code no other read uses.
#include "protocol/OperationTable.h"
#include "device/RegisterMap.h"

#include <set>

#include <gtest/gtest.h>

namespace {

// Each item must sit one register above the item before it. The loop starts at 1, so an empty list
// or a single item passes.
template <typename Item, typename ParamOf>
void expectAdjacent(const Operation& op, const QVector<Item>& items, ParamOf paramOf)
{
    for (int i = 1; i < items.size(); ++i)
        EXPECT_EQ(registerOf(paramOf(items[i])), registerOf(paramOf(items[i - 1])) + 1)
            << op.button.toStdString() << " item " << i;
}

TEST(OperationTable, EachRequestCoversOneBlockOfAdjacentRegisters)
{
    for (const Operation& op : operations()) {
        expectAdjacent(op, op.reads, [](const ReadTarget& t) { return t.param; });
        expectAdjacent(op, op.writes, [](const WriteOperand& w) { return w.param; });
        // The first read decides for the whole row; a row without reads counts as not switching.
        const bool ticked = !op.reads.isEmpty() && op.reads.front().ticked;
        for (const ReadTarget& t : op.reads) {
            EXPECT_EQ(bool(t.ticked), ticked) << op.button.toStdString() << ": all registers or none switch";
            if (t.ticked) {
                // The register read when the box is ticked must belong to the same channel as the
                // one it replaces, or a value would appear under the wrong channel.
                EXPECT_EQ(info(*t.ticked).channel, info(t.param).channel) << op.button.toStdString();
            }
        }
        // The alternative registers go out as one block too. This runs only for switching rows,
        // since the lambda dereferences ticked.
        if (ticked)
            expectAdjacent(op, op.reads, [](const ReadTarget& t) { return *t.ticked; });
        for (const WriteOperand& w : op.writes)
            EXPECT_TRUE(info(w.param).writable) << op.button.toStdString();
    }
}

TEST(OperationTable, EveryReadAwaitsACodeOfItsOwn)
{
    std::set<qint32> codes;
    for (const Operation& op : operations()) {
        if (op.action != Operation::Action::Read) {
            EXPECT_EQ(op.pendingCmd, 0) << op.button.toStdString();
            continue;
        }
        EXPECT_NE(op.pendingCmd, 0) << op.button.toStdString();
        // insert reports false in second when the code is already in the set, which exposes two
        // reads sharing one.
        EXPECT_TRUE(codes.insert(op.pendingCmd).second) << op.button.toStdString();
        // Compares addresses, so both lookups must return this very row and not an equal copy.
        EXPECT_EQ(operationAwaiting(op.pendingCmd), &op);
        EXPECT_EQ(operationOfButton(op.button), &op);
    }
    EXPECT_EQ(operationAwaiting(0), nullptr) << "a write's reply decodes nothing";
}

} // namespace
