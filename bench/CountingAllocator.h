#pragma once

#include <cstdint>

namespace Bench {

/// Calls of the global operator new so far, on any thread; the benchmark binary replaces it.
std::uint64_t Allocations();

} // namespace Bench
