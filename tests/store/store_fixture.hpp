#pragma once
// A real database file in a temporary folder, with the store's pool and schema.
#include "core/store/db.hpp"
#include "core/store/schema.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkorin::testing {

// Rows of a query as text, one "a|b|c" string per row (NULL as "NULL").
inline std::vector<std::string> query_rows(sqlite::Connection& connection, const std::string& sql) {
  std::vector<std::string> rows;
  auto statement = connection.prepare(sql);
  EXPECT_TRUE(statement) << sql << ": " << (statement ? "" : statement.error().message);
  if (!statement) return rows;
  while (auto row = statement->step()) {
    if (!*row) break;
    std::string line;
    for (int i = 0; i < statement->column_count(); ++i) {
      if (i) line += '|';
      const auto* text = sqlite3_column_text(statement->handle(), i);
      line += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    rows.push_back(line);
  }
  return rows;
}

class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto pool = db::open_pool(tmp / "velkorin.db");
    ASSERT_TRUE(pool) << pool.error().display();
    ASSERT_TRUE(db::run_schema_migrations(**pool));
    ASSERT_TRUE(slot.publish(*pool));
  }
  sqlite::PooledConnection connection() {
    auto c = db::connect(slot);
    EXPECT_TRUE(c);
    return std::move(*c);
  }
  std::vector<std::string> rows(const std::string& sql) {
    auto c = connection();
    return query_rows(*c, sql);
  }

  TempDir tmp;
  db::PoolSlot slot;
};

}  // namespace velkorin::testing
