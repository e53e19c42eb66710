#pragma once

#include <functional>

class LineLender;
class TransactionEngine;

// Gives the line back to lender once engine owes no reply on it: at once when nothing is owed, else
// after the settle time that follows a missed reply, so that the late reply cannot reach the lender's
// next request to the same station and be taken for its answer. Until then the line stays lent.
// The engine must stay alive for the wait; when it goes first (its window closed), the line goes back
// as it goes, with the lender told that a reply may still come (giveBackWhileOwed). Either way it goes back
// exactly once. then runs after a give-back that came from the wait (never from the engine's end), and must
// not destroy the engine.
void giveBackWhenSettled(TransactionEngine& engine, LineLender& lender, std::function<void()> then = {});
