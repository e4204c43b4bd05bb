// The SQLite that the Windows build ships (e_sqlite3.dll from NuGet) has what
// the notes list needs: FTS5 with the trigram tokenizer, which finds a
// Chinese word inside a longer text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

class Database {
public:
    Database() { EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void run(const char* sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }

    std::vector<std::string> column(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> rows;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(SqliteDll, TrigramSearchFindsChineseInsideText) {
    Database db;
    db.run("CREATE VIRTUAL TABLE t USING fts5(body, tokenize='trigram')");
    db.run("INSERT INTO t(body) VALUES ('明天下午三点开会讨论预算'), ('买牛奶和面包'), ('预算表已发出')");
    EXPECT_EQ(db.column("SELECT body FROM t WHERE t MATCH '\"讨论预\"' ORDER BY rowid"),
              std::vector<std::string>{"明天下午三点开会讨论预算"});
    EXPECT_EQ(db.column("SELECT body FROM t WHERE body LIKE '%预算%' ORDER BY rowid"),
              (std::vector<std::string>{"明天下午三点开会讨论预算", "预算表已发出"}));
}

TEST(SqliteDll, IsThreadSafe) { EXPECT_NE(sqlite3_threadsafe(), 0); }

}  // namespace
