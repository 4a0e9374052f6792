// SPDX-License-Identifier: MIT
// Values through the PostgreSQL adapter: bytes as bytea, both ways.
#include <gtest/gtest.h>

#include "postgres/connection.h"
#include "postgres/test_database.h"

namespace velnor {
namespace {

// Each case replaces the table's contents, binds the bytes as a Blob parameter, and reads them
// back through a Blob parameter in the WHERE clause, so both directions of the bytea conversion
// are exercised.
TEST(PostgresValues, BlobsAreByteaParametersAndCellsByteForByte) {
  testing::TestDatabase server;
  postgres::Connection db("Test", server.Uri(), false);
  db.RunScript("CREATE TABLE Files(Bytes BYTEA)", "set-up");
  std::string every;
  // The cases span all 256 byte values, NUL and every byte above 0x7F included, so any text-style
  // conversion or truncation on the way shows up as a mismatch.
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  // (case, bytes)
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""}, {"every byte", every}, {"CP1251 text", "\xC0\xC8-92\r\n"}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Clearing first leaves only this case's row, which is why exactly one row is asserted below.
    db.Query("DELETE FROM Files", {}, "test");
    db.Query("INSERT INTO Files VALUES ($1)", {sql::Blob{bytes}}, "test");
    const sql::Rows rows = db.Query("SELECT Bytes, length(Bytes) FROM Files WHERE Bytes = $1",
                                    {sql::Blob{bytes}}, "test");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0], sql::Value(sql::Blob{bytes}));
    // The server's own length() must equal bytes.size(), for example 256 for the every-byte case,
    // so the stored value is neither escaped text nor cut at a NUL.
    EXPECT_EQ(rows.rows[0][1], sql::Value(static_cast<int64_t>(bytes.size())));
  }
}

}  // namespace
}  // namespace velnor
