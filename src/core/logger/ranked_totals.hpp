#pragma once
// Seconds summed per name (application, domain), ranked largest first. Names
// with equal seconds keep the order in which they first appeared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velkorin {

class RankedTotals {
public:
  using Entry = std::pair<std::string, std::uint64_t>;

  void add(std::string_view name, std::uint64_t seconds);
  // At most `limit` entries, most seconds first.
  std::vector<Entry> top(std::size_t limit) const;

private:
  std::vector<Entry> entries_;  // first-seen order
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace velkorin
