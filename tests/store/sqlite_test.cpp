#include "core/store/sqlite.hpp"
#include "core/store/pool.hpp"
#include "support/eventually.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <array>
#include <future>

namespace velkorin::sqlite {
namespace {

using velkorin::testing::query_rows;
using velkorin::testing::TempDir;

Connection open_memory() {
  auto c = Connection::open(":memory:");
  EXPECT_TRUE(c);
  return std::move(*c);
}

TEST(Sqlite, TypedReadsRefuseValuesOfAnotherKind) {
  Connection c = open_memory();
  auto s = c.prepare("SELECT NULL, 7, 2.0, 2.5, 'abc', x'00', 'txt'");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->step().value());
  // NULL reads as the empty value or as none.
  EXPECT_EQ(s->get_int64(0).value(), 0);
  EXPECT_EQ(s->get_text(0).value(), "");
  EXPECT_EQ(s->get_optional_int64(0).value(), std::nullopt);
  EXPECT_EQ(s->get_optional_double(0).value(), std::nullopt);
  // Integers widen to floats; whole reals are integers; fractions and text are not.
  EXPECT_EQ(s->get_double(1).value(), 7.0);
  EXPECT_EQ(s->get_int64(2).value(), 2);
  EXPECT_EQ(s->get_int64(3).error().code, SQLITE_MISMATCH);
  EXPECT_EQ(s->get_int64(4).error().code, SQLITE_MISMATCH);
  EXPECT_EQ(s->get_double(4).error().code, SQLITE_MISMATCH);
  EXPECT_EQ(s->get_text(1).error().code, SQLITE_MISMATCH);
  EXPECT_EQ(s->get_text(5).error().code, SQLITE_MISMATCH);
  EXPECT_EQ(s->get_text(6).value(), "txt");
  EXPECT_NE(s->get_int64(4).error().message.find("TEXT"), std::string::npos);
}

TEST(Sqlite, BindsAndReadsByNameThroughAColumnMap) {
  Connection c = open_memory();
  ASSERT_TRUE(c.execute("CREATE TABLE t (a INTEGER, b TEXT, c REAL)"));
  auto insert = c.prepare("INSERT INTO t (a, b, c) VALUES (?, ?, ?)");
  ASSERT_TRUE(insert);
  ASSERT_TRUE(
      insert->bind_all(std::uint64_t{18446744073709551615u}, std::string("x\0y", 3), std::optional<double>()).run());
  auto select = c.prepare("SELECT c, b, a FROM t");
  ASSERT_TRUE(select && select->step().value());
  constexpr std::array<std::string_view, 3> names{"a", "b", "c"};
  auto map = ColumnMap::resolve(*select, names);
  ASSERT_TRUE(map);
  FieldReader row(*select, *map);
  EXPECT_EQ(row.int64(), -1);  // unsigned 64-bit values keep their bits
  EXPECT_EQ(row.text(), std::string("x\0y", 3));
  EXPECT_EQ(row.optional_real(), std::nullopt);
  EXPECT_FALSE(row.error());

  constexpr std::array<std::string_view, 1> missing{"nope"};
  EXPECT_EQ(ColumnMap::resolve(*select, missing).error().message, "no such column: nope");
}

TEST(Sqlite, BindFailureIsReportedByStep) {
  Connection c = open_memory();
  auto s = c.prepare("SELECT ?");
  ASSERT_TRUE(s);
  s->bind(2, std::int64_t{1});  // out of range
  EXPECT_EQ(s->step().error().code, SQLITE_RANGE);
  s->reset();
  EXPECT_TRUE(s->bind(1, std::int64_t{1}).step().value());
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  Connection c = open_memory();
  ASSERT_TRUE(c.execute("CREATE TABLE t (a INTEGER)"));
  {
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_TRUE(c.autocommit());
  {
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(query_rows(c, "SELECT a FROM t"), std::vector<std::string>{"2"});
}

TEST(Sqlite, CachedStatementIsReusedAndReleasedAfterEachBorrow) {
  TempDir tmp;
  auto writer = Connection::open(tmp / "db");
  auto reader = Connection::open(tmp / "db");
  ASSERT_TRUE(writer && reader);
  ASSERT_TRUE(writer->execute("PRAGMA journal_mode = WAL; CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1), (2)"));
  static constexpr const char* kSelect = "SELECT a FROM t ORDER BY a";
  sqlite3_stmt* first = nullptr;
  {
    auto s = reader->cached(kSelect);
    ASSERT_TRUE(s);
    ASSERT_TRUE((*s)->step().value());  // stop after one row: the borrow's end must release it
    first = (*s)->handle();
  }
  ASSERT_TRUE(writer->execute("INSERT INTO t VALUES (3)"));
  auto s = reader->cached(kSelect);
  EXPECT_EQ((*s)->handle(), first);
  int rows = 0;
  while ((*s)->step().value()) ++rows;
  EXPECT_EQ(rows, 3);  // a fresh snapshot sees the later insert
}

TEST(Pool, AppliesTheConnectionSettings) {
  TempDir tmp;
  auto pool = Pool::open({.path = tmp / "db"});
  ASSERT_TRUE(pool);
  auto c = (*pool)->acquire();
  ASSERT_TRUE(c);
  EXPECT_EQ(query_rows(**c, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(query_rows(**c, "PRAGMA synchronous"), std::vector<std::string>{"1"});
  EXPECT_EQ(query_rows(**c, "PRAGMA foreign_keys"), std::vector<std::string>{"1"});
  EXPECT_EQ(query_rows(**c, "PRAGMA busy_timeout"), std::vector<std::string>{"10000"});
}

TEST(Pool, BoundsConnectionsAndHandsReturnsToAWaiter) {
  TempDir tmp;
  auto pool =
      Pool::open({.path = tmp / "db"}, {.max_connections = 2, .acquire_timeout = std::chrono::milliseconds(200)});
  ASSERT_TRUE(pool);
  std::optional<PooledConnection> a(*(*pool)->acquire());
  std::optional<PooledConnection> b(*(*pool)->acquire());
  EXPECT_EQ((*pool)->open_connections(), 2u);

  // Nobody returns a connection: the third caller times out.
  auto timed_out = (*pool)->acquire();
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().code, SQLITE_BUSY);

  // A returned connection goes to the caller waiting for one, not to a third
  // one opened: the waiter finds the temporary table only that one holds.
  auto waiter = std::async(std::launch::async, [&] {
    auto c = (*pool)->acquire();
    return c ? query_rows(**c, "SELECT name FROM temp.sqlite_master") : std::vector<std::string>{"no connection"};
  });
  ASSERT_TRUE(velkorin::testing::eventually([&] { return (*pool)->waiting() == 1; })) << "the caller did not wait";
  ASSERT_TRUE((*a)->execute("CREATE TEMP TABLE returned_one (x)"));
  a.reset();
  EXPECT_EQ(waiter.get(), std::vector<std::string>{"returned_one"});
  EXPECT_EQ((*pool)->open_connections(), 2u);

  (*pool)->close();
  EXPECT_EQ((*pool)->acquire().error().code, SQLITE_MISUSE);
}

TEST(Pool, ReturnedConnectionLeftInATransactionIsRolledBack) {
  TempDir tmp;
  auto pool = Pool::open({.path = tmp / "db"}, {.max_connections = 1});
  ASSERT_TRUE(pool);
  {
    auto c = (*pool)->acquire();
    ASSERT_TRUE((*c)->execute("CREATE TABLE t (a INTEGER); BEGIN; INSERT INTO t VALUES (1)"));
  }
  auto c = (*pool)->acquire();
  EXPECT_TRUE((*c)->autocommit());
  EXPECT_TRUE(query_rows(**c, "SELECT a FROM t").empty());
}

TEST(Pool, RetiresConnectionsPastTheirLifetime) {
  TempDir tmp;
  auto pool = Pool::open({.path = tmp / "db"}, {.max_connections = 1, .max_lifetime = std::chrono::seconds(0)});
  ASSERT_TRUE(pool);
  {
    auto c = (*pool)->acquire();
    ASSERT_TRUE(c);
  }
  // Closed on return instead of going back to the pool; the next caller gets a new one.
  EXPECT_EQ((*pool)->open_connections(), 0u);
  EXPECT_TRUE((*pool)->acquire());
}

TEST(Pool, FileThatIsNotADatabaseFailsToOpen) {
  TempDir tmp;
  std::FILE* f = std::fopen((tmp / "db").c_str(), "wb");
  std::fputs("this is certainly not an SQLite database file, just some plain text padding it out", f);
  std::fclose(f);
  auto pool = Pool::open({.path = tmp / "db"});
  ASSERT_FALSE(pool);
  EXPECT_EQ(pool.error().code, SQLITE_NOTADB);
}

}  // namespace
}  // namespace velkorin::sqlite
