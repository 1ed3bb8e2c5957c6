#pragma once
// A real database file in a temporary folder, with the store's pool and schema.
#include "core/model/user_state.hpp"
#include "core/store/db.hpp"
#include "core/store/schema.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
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

inline User store_user(std::uint64_t id, std::uint64_t org) {
  User u;
  u.id = std::to_string(id);
  u.userId = id;
  u.organisationId = org;
  return u;
}

// The store with user 42 of organisation 7 signed in, and a state where nobody is.
class SignedInStoreTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    signed_in.set(store_user(42, 7));
  }

  UserState signed_in;
  UserState nobody;
};

}  // namespace velkorin::testing
