/*
 * Wraps an SQLite connection and its prepared statements so that each failure shown here throws
 * SqliteError with SQLite's message. A statement is bound, stepped and read, then Reset before
 * reuse; Bind returns the statement so calls chain.
 */
#include "service/sqlite_db.h"

namespace service {

namespace {
// A null handle means open could not allocate one, so there is no message to read from it.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw SqliteError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
}  // namespace

SqliteDb::SqliteDb(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  // Owned before rc is checked, so a handle returned by a failed open is still closed as the throw
  // unwinds.
  db_.reset(db);
  if (rc != SQLITE_OK) Fail(db, "cannot open " + path);
  sqlite3_extended_result_codes(db, 1);
}

void SqliteDb::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "error";
    sqlite3_free(message);
    throw SqliteError(text);
  }
}

Statement::Statement(const SqliteDb& db, const char* sql) : db_(db.get()) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) Fail(db_, sql);
  stmt_.reset(stmt);
}

Statement& Statement::Reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view need not outlive the call.
  if (sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    Fail(db_, "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::nullopt_t) {
  if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) Fail(db_, "bind");
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any result but a row or done throws; Fail never returns, so no return statement is needed.
  Fail(db_, "step");
}

std::string Statement::Text(int column) const {
  // The text is fetched before its byte count, and the count is used instead of a terminator, so
  // embedded NUL bytes are kept.
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_.get(), column))
              : std::string();
}

}  // namespace service
