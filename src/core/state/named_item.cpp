#include "core/state/named_item.hpp"

namespace velkorin {

nlohmann::ordered_json to_json(const NamedItem& item) {
  nlohmann::ordered_json j;
  j["id"] = item.id;
  j["name"] = item.name;
  return j;
}

}  // namespace velkorin
