#pragma once

#include <iosfwd>

namespace FashionDuel {
/// The fashion-duel command line: exit 0 on success, 2 on bad usage, 1 on failure.
int RunCli(int argc, char** argv);
/// The same, writing to the given streams instead of stdout and stderr (for tests).
int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err);
} // namespace FashionDuel
