#include "shell/zone_rules.hpp"

#include "core/platform/files.hpp"
#include "core/platform/private_dir.hpp"

namespace velkorin {

std::expected<void, std::string> provide_zone_rules(const std::filesystem::path& root, Env& env,
                                                    const EmbeddedAssets& rules) {
  if (env.get(kZoneRulesVariable)) return {};
  const auto dir = open_private_dir(root, "zone-rules");
  if (!dir) return std::unexpected(dir.error());
  const auto folder = root / "zone-rules";
  for (const auto& file : rules.files) {
    const std::string name(file.path.substr(file.path.find_last_of('/') + 1));
    const std::string content = embedded_bytes(file);
    if (const auto kept = read_file(folder / name); kept && *kept == content) continue;
    if (auto written = write_private_file(*dir, name, content); !written) return std::unexpected(written.error());
  }
  env.set(kZoneRulesVariable, folder.string());
  return {};
}

}  // namespace velkorin
