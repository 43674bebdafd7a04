#include "Cli.h"

int main(int argc, char** argv) { return FashionDuel::RunCli(argc, argv); }
