#include "toolkit/SettledGiveBack.h"

#include "device/TransactionEngine.h"
#include "toolkit/LineLender.h"

#include <memory>
#include <utility>

void giveBackWhenSettled(TransactionEngine& engine, LineLender& lender, std::function<void()> then)
{
    // Whichever comes first, the settled line or the engine's end, gives the line back; the other
    // finds it done.
    auto pending = std::make_shared<bool>(true);
    auto onEnd = std::make_shared<QMetaObject::Connection>();
    *onEnd = QObject::connect(&engine, &QObject::destroyed, [pending, &lender] {
        if (std::exchange(*pending, false))
            lender.giveBackWhileOwed();
    });
    engine.whenSettled([pending, onEnd, &lender, then = std::move(then)] {
        if (!std::exchange(*pending, false))
            return;
        QObject::disconnect(*onEnd);
        lender.giveBack();
        if (then)
            then();
    });
}
