#include "core/logger/ranked_totals.hpp"

#include <algorithm>

namespace velkorin {

void RankedTotals::add(std::string_view name, std::uint64_t seconds) {
  auto [at, inserted] = index_.try_emplace(std::string(name), entries_.size());
  if (inserted) entries_.emplace_back(name, 0);
  entries_[at->second].second += seconds;
}

std::vector<RankedTotals::Entry> RankedTotals::top(std::size_t limit) const {
  auto ranked = entries_;
  std::stable_sort(ranked.begin(), ranked.end(), [](const Entry& a, const Entry& b) { return a.second > b.second; });
  if (ranked.size() > limit) ranked.resize(limit);
  return ranked;
}

}  // namespace velkorin
