#pragma once
// A table of rows written as SQL literals, for reading back through the row
// decoders: its columns in the reverse of the given order and one more, as no
// real database lays them out, so a decoder that goes by position shows.
#include "core/store/sqlite.hpp"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkorin::testing {

using RowLiterals = std::map<std::string, std::string>;  // column → SQL literal; a column left out is NULL

inline RowLiterals row_with(RowLiterals row, const RowLiterals& changes) {
  for (const auto& [column, literal] : changes) row[column] = literal;
  return row;
}

// Replaces the table `fixture` with one holding `rows`, in order of the column "position".
inline void fill_fixture(sqlite::Connection& connection, std::span<const std::string_view> names,
                         const std::vector<RowLiterals>& rows) {
  std::string columns = "position";
  for (auto it = names.rbegin(); it != names.rend(); ++it) columns += ", " + std::string(*it);
  ASSERT_TRUE(connection.execute("DROP TABLE IF EXISTS fixture"));
  ASSERT_TRUE(connection.execute(("CREATE TABLE fixture (" + columns + ")").c_str()));
  for (std::size_t position = 0; position < rows.size(); ++position) {
    std::string values = std::to_string(position);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      const auto literal = rows[position].find(std::string(*it));
      values += ", " + (literal == rows[position].end() ? std::string("NULL") : literal->second);
    }
    const auto insert = "INSERT INTO fixture (" + columns + ") VALUES (" + values + ")";
    ASSERT_TRUE(connection.execute(insert.c_str())) << insert;
  }
}

}  // namespace velkorin::testing
