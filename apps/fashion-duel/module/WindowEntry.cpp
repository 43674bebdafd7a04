#include "play/Play.h"
#include "play/WindowModule.h"

extern "C" __attribute__((visibility("default"))) int
FashionDuelPlayWindow(const FashionDuel::PlayOptions* options, std::ostream* out, std::ostream* err)
{
    return FashionDuel::RunPlay(*options, *out, *err);
}
