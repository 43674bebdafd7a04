#pragma once

#include <algorithm>
#include <limits>
#include <vector>

namespace Sandbox {

/// The due-time queues of the sandbox threads: moves the items of `waiting` that are due at
/// `now` into `due`, in due order with ties in posting order, and returns the earliest due
/// time of those left (infinity when none). An Item has `double due` and an integer `order`.
template <class Item> double TakeDue(std::vector<Item>& waiting, double now, std::vector<Item>& due)
{
    // A plain split: GCC 12's stable_partition buffer trips AddressSanitizer's new/free check.
    std::vector<Item> later;
    double earliest = std::numeric_limits<double>::infinity();
    for (auto& item : waiting) {
        if (item.due > now) {
            earliest = std::min(earliest, item.due);
            later.push_back(std::move(item));
        } else {
            due.push_back(std::move(item));
        }
    }
    waiting = std::move(later);
    std::sort(due.begin(), due.end(),
              [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    return earliest;
}

} // namespace Sandbox
