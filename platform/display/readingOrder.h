#pragma once
// Reading order of things placed on a screen: lines from top to bottom, each line left to right. A thing
// whose top lies above the middle of the first thing of the current line belongs to that line (texts of
// different sizes on one row rarely share a top).

#include "platform/display/geometry.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kv {

template <class T, class BoundsOf>
void sortInReadingOrder(std::vector<T>& items, BoundsOf boundsOf)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return boundsOf(a).y < boundsOf(b).y; });
    for (std::size_t start = 0; start < items.size();) {
        const Rect first = boundsOf(items[start]);
        const double middle = first.y + first.height / 2;
        std::size_t end = start + 1;
        while (end < items.size() && boundsOf(items[end]).y < middle)
            ++end;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(start),
                         items.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](const T& a, const T& b) { return boundsOf(a).x < boundsOf(b).x; });
        start = end;
    }
}

} // namespace kv
