#pragma once
// The selected project or task, and its shared holders.
#include "core/base/guarded.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velkorin {

struct NamedItem {
  std::uint64_t id = 0;
  std::string name;

  bool operator==(const NamedItem&) const = default;
};

// {"id": …, "name": …}, keys in that order.
nlohmann::ordered_json to_json(const NamedItem& item);

// A shared handle to the current selection: copies see the same value, so the
// activity logger can keep one while the commands replace the selection.
// Tag keeps the project and task holders distinct types.
template <class Tag>
class SelectionState {
public:
  SelectionState() : slot_(std::make_shared<Guarded<std::optional<NamedItem>>>()) {}

  std::optional<NamedItem> get() const { return slot_->get(); }
  void set(std::optional<NamedItem> item) { slot_->set(std::move(item)); }

private:
  std::shared_ptr<Guarded<std::optional<NamedItem>>> slot_;
};

using ProjectState = SelectionState<struct ProjectTag>;
using TaskState = SelectionState<struct TaskTag>;

}  // namespace velkorin
