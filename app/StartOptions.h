#pragma once

#include <optional>

// --help and --version, answered before any window system is touched; every other argument is left to
// Qt and the normal start. Returns the exit status when the program should end at once.
std::optional<int> answerInfoOptions(int argc, char** argv);
