#include "core/bridge/log_budget.hpp"

#include "core/base/log.hpp"

namespace velkorin::bridge {

void LogBudget::write(const std::string& line) {
  if (left_out_ > 0) {
    log::err("⚠️ Bridge: {} log lines left out (too many at once)\n", left_out_);
    left_out_ = 0;
  }
  log::err("{}", line);
}

}  // namespace velkorin::bridge
