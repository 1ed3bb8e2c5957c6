#include "core/model/update_records.hpp"

#include <gtest/gtest.h>

namespace velkorin {
namespace {

TEST(UpdateRecordsJson, AbsentValuesAreNullAndPercentagesKeepTheirFraction) {
  EXPECT_EQ(serialize_update_check_result({false, "1.0.0", std::nullopt, std::nullopt}),
            R"({"available":false,"current_version":"1.0.0","latest_version":null,"release_notes":null})");
  EXPECT_EQ(serialize_update_check_result({true, "1.0.0", "1.1.0", "Fixes\n- one"}),
            R"({"available":true,"current_version":"1.0.0","latest_version":"1.1.0","release_notes":"Fixes\n- one"})");
  EXPECT_EQ(serialize_download_progress({0, std::nullopt, 0.0}), R"({"downloaded":0,"total":null,"percentage":0.0})");
  EXPECT_EQ(serialize_download_progress({500, 500, 100.0}), R"({"downloaded":500,"total":500,"percentage":100.0})");
}

}  // namespace
}  // namespace velkorin
