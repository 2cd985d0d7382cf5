#pragma once
// Aggregates the engine computes itself rather than with SQLite's own:
// - veld_sum(x): SUM as Oracle gives it for decimal numbers. Integers add
//   exactly; fractions add as doubles (compensated) and the total is rounded
//   to the most decimal places any value had, so that 0.1 + 0.2 is 0.3 and
//   a column of prices sums to whole cents. Usable as a window function.
// - ora_variance, ora_var_samp, ora_var_pop, ora_stddev, ora_stddev_samp,
//   ora_stddev_pop, ora_median: Oracle's statistical aggregates.

struct sqlite3;

namespace veld::engine
{

void registerAggregates(sqlite3 *db);

} // namespace veld::engine
