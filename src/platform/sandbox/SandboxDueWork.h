#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace Sandbox {

/// The due-time queues of the sandbox threads: moves the items of `waiting` that are due at
/// `now` into `due`, in due order with ties in posting order, and returns the earliest due
/// time of those left (infinity when none). An Item has `double due` and an integer `order`.
template <class Item> double TakeDue(std::vector<Item>& waiting, double now, std::vector<Item>& due)
{
    // A plain split in place (GCC 12's stable_partition buffer trips AddressSanitizer's
    // new/free check): what stays keeps its order and the vector its room.
    double earliest = std::numeric_limits<double>::infinity();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (waiting[i].due > now) {
            earliest = std::min(earliest, waiting[i].due);
            if (kept != i) waiting[kept] = std::move(waiting[i]);
            ++kept;
        } else {
            due.push_back(std::move(waiting[i]));
        }
    }
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(kept), waiting.end());
    std::sort(due.begin(), due.end(),
              [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    return earliest;
}

} // namespace Sandbox
