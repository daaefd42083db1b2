#pragma once
// A thin SQLite wrapper: one connection, every statement prepared and bound, one lock for the
// whole connection (the service is small; the lock keeps transactions of two workers apart).
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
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

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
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
};

class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Everything that touches the connection holds this lock.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

    [[nodiscard]] Statement prepare(const std::string& sql) { return Statement(m_db, sql); }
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
    std::recursive_mutex m_mutex;
};

} // namespace kv
