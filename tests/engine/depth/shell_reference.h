// The deep-buffer order in its plainest form, for the tests to hold the sort to: a Shell sort
// with halving gaps, each pass inserting an entry by shifting its predecessors of the same class
// whose keys are smaller or equal.
#pragma once

#include "zelt/scene.h"

#include <cstdint>
#include <vector>

inline std::vector<ZELT_DeepEntry> ShellReference(std::vector<ZELT_DeepEntry> d) {
    const int32_t n = static_cast<int32_t>(d.size());
    for (int32_t gap = n / 2; gap > 0; gap /= 2) {
        for (int32_t i = gap; i < n; ++i) {
            const ZELT_DeepEntry x = d[i];
            int32_t j = i;
            for (; j >= gap && d[j - gap].Key <= x.Key; j -= gap) d[j] = d[j - gap];
            d[j] = x;
        }
    }
    return d;
}
