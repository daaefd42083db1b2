#pragma once
// A thin SQLite wrapper: one connection, every statement prepared and bound, one lock for the
// whole connection (the service is small; the lock keeps transactions of two workers apart).
// Compiling a statement cost more than half of a request: each text is compiled once and kept, and a
// statement borrowed from the cache is reset and handed back when it goes out of scope.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StatementCache;

class Statement {
public:
    // A statement of its own, finalized at the end.
    Statement(sqlite3* db, const std::string& sql);
    // One borrowed from cache, handed back at the end.
    Statement(sqlite3* db, sqlite3_stmt* stmt, StatementCache* cache) : m_db(db), m_stmt(stmt), m_cache(cache) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const SqlValue& value);
    Statement& bindAll(const std::vector<SqlValue>& values);
    // Advances to the next row; false when there is none.
    [[nodiscard]] bool step();
    void run();
    // Makes the statement ready to be bound and run again.
    void reset();

    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] bool isNull(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    StatementCache* m_cache = nullptr;
};

// The compiled statements of one connection, by their text. A statement in use (a nested query of the
// same text, another thread) is not shared: the second caller gets one of its own.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : m_db(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    [[nodiscard]] Statement borrow(const std::string& sql);
    void giveBack(sqlite3_stmt* stmt);

private:
    // Texts built for a number of values (IN lists) vary; past this many the cache keeps no more.
    static constexpr std::size_t kMaxStatements = 256;
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3* m_db;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    std::unordered_map<sqlite3_stmt*, Entry*> m_byStatement;
};

class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Everything that touches the connection holds this lock.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

    [[nodiscard]] Statement prepare(const std::string& sql) { return m_cache->borrow(sql); }
    void exec(const std::string& sql, const std::vector<SqlValue>& values = {});
    [[nodiscard]] std::optional<std::int64_t> queryInt(const std::string& sql,
                                                       const std::vector<SqlValue>& values = {});
    [[nodiscard]] std::optional<std::string> queryText(const std::string& sql,
                                                       const std::vector<SqlValue>& values = {});
    // Runs a change and answers how many rows it touched.
    [[nodiscard]] int update(const std::string& sql, const std::vector<SqlValue>& values = {});
    [[nodiscard]] std::int64_t lastInsertId() const;
    [[nodiscard]] int changes() const;

    // Runs fn inside BEGIN IMMEDIATE … COMMIT; an exception rolls back.
    template <typename Fn>
    auto transaction(Fn&& fn)
    {
        auto guard = lock();
        exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                exec("COMMIT");
            } else {
                auto result = fn();
                exec("COMMIT");
                return result;
            }
        } catch (...) {
            exec("ROLLBACK");
            throw;
        }
    }

private:
    sqlite3* m_db = nullptr;
    std::unique_ptr<StatementCache> m_cache; // finalized before the connection closes
    std::recursive_mutex m_mutex;
};

} // namespace kv
