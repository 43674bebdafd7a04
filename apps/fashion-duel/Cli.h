#pragma once

namespace FashionDuel {
/// The fashion-duel command line: exit 0 on success, 2 on bad usage, 1 on failure.
int RunCli(int argc, char** argv);
}
