#include "core/model/update_records.hpp"

namespace velkorin {

void write_value(json::Writer& w, const UpdateCheckResult& r) {
  w.begin_object()
      .field("available", r.available)
      .field("current_version", r.current_version)
      .field("latest_version", r.latest_version)
      .field("release_notes", r.release_notes)
      .end_object();
}

void write_value(json::Writer& w, const DownloadProgress& p) {
  w.begin_object()
      .field("downloaded", p.downloaded)
      .field("total", p.total)
      .field("percentage", p.percentage)
      .end_object();
}

std::string serialize_update_check_result(const UpdateCheckResult& r) { return json::to_json_text(r); }

std::string serialize_download_progress(const DownloadProgress& p) { return json::to_json_text(p); }

}  // namespace velkorin
