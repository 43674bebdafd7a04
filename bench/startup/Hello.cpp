// The yardstick of a launch: a program that loads what the game's executable must (libfmt,
// libsqlite3 and the C++ runtime) and does nothing with them.
#include <fmt/format.h>
#include <sqlite3.h>

int main()
{
    fmt::print("hello with SQLite {}\n", sqlite3_libversion());
}
