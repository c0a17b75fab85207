#pragma once

/** How strongly a note starting at each step of the bar speaks for its pitch class: the scale evidence of the
    input notes and, in the root re-detection, of the generated ones. */
inline constexpr double metricWeights[16] = { 4, 1, 1.5, 1, 2.5, 1, 1.5, 1, 3, 1, 1.5, 1, 2.5, 1, 1.5, 1 };
