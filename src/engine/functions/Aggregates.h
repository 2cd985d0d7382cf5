#pragma once
// Aggregates the engine computes itself rather than with SQLite's own:
// - veld_sum(x), veld_avg(x): SUM and AVG of NUMBER values, exact as Oracle's
//   decimal arithmetic (ten times 0.1 sums to 1; AVG keeps NUMBER's 38 to 40
//   digits). Usable as window functions.
// - veld_num_min(x), veld_num_max(x), and veld_num_min_over(x),
//   veld_num_max_over(x) for windows: MIN and MAX of NUMBER values compared
//   as numbers in every storage form; veld_ym_min, veld_ym_max (and _over)
//   the same for year-month intervals.
// - ora_variance, ora_var_samp, ora_var_pop, ora_stddev, ora_stddev_samp,
//   ora_stddev_pop, ora_median: Oracle's statistical aggregates.

struct sqlite3;

namespace veld::engine
{

void registerAggregates(sqlite3 *db);

} // namespace veld::engine
