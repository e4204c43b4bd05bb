#pragma once
// A thin RAII layer over one SQLite connection. Statements are prepared once
// and cached by their text, so every repeated operation is a single
// prepared-statement run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "base/handle.hpp"

namespace quillpad::notes {

// A failure reported by SQLite; what() is the library's own message.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;
class StatementLease;

class Database {
public:
    // Opens read-write (creating the file), URI names allowed, no internal
    // mutex: callers serialise through AppState's db lock.
    static std::unique_ptr<Database> open(const std::filesystem::path& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const std::string& sql);
    // A cached, reset statement ready for binding, on loan until the lease ends.
    StatementLease prepare(const std::string& sql);
    sqlite3* handle() { return db_.get(); }

private:
    using Connection = base::Handle<sqlite3, sqlite3_close>;
    using PreparedStatement = base::Handle<sqlite3_stmt, sqlite3_finalize>;

    explicit Database(Connection db) : db_(std::move(db)) {}
    // Declared first so it ends last: SQLite refuses to close a connection
    // whose statements are still alive.
    Connection db_;
    std::map<std::string, PreparedStatement, std::less<>> cache_;
    std::map<sqlite3_stmt*, std::unique_ptr<Statement>> wrappers_;
};

// Whatever runs between its start and commit() is stored whole or not at
// all: ending without commit(), as when an exception passes, rolls back.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

// One prepared statement. Bind indices are 1-based, column indices 0-based.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

    void reset() noexcept;
    Statement& bind_null(int index);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, double value);
    Statement& bind_blob(int index, const std::vector<uint8_t>& bytes);
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bind(int index, const std::optional<double>& value);
    Statement& bind(int index, const std::optional<int64_t>& value);

    // Steps once; true when a row is available.
    bool step();
    // Steps to completion, discarding rows.
    void run();

    enum class Kind { Integer, Real, Text, Blob, Null };
    Kind kind(int column) const;
    int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::vector<uint8_t> blob(int column) const;
    int changes() const;

private:
    [[noreturn]] void fail() const;
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// Resets its statement when it ends, so a reader that returns after the first
// row or throws mid-loop does not keep a read snapshot open; an open snapshot
// stops the write-ahead log from being checkpointed.
class StatementLease {
public:
    explicit StatementLease(Statement& statement) : statement_(&statement) {}
    ~StatementLease() {
        if (statement_) statement_->reset();
    }
    StatementLease(StatementLease&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
    StatementLease& operator=(StatementLease&&) = delete;

    Statement* operator->() const { return statement_; }
    Statement& operator*() const { return *statement_; }

private:
    Statement* statement_;
};

}  // namespace quillpad::notes
