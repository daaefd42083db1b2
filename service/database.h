#pragma once
// A thin SQLite wrapper: one connection for every write, every statement prepared and bound, one lock
// for that connection (the lock keeps transactions of two workers apart). A read that needs no write
// (who calls, the counters of a poll) can run in a read scope instead: on a read-only connection of the
// worker's own, in a snapshot of its own (the database is in WAL mode), without the lock, so that the
// workers' reads do not queue behind one mutex.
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
    struct Connection;
    struct ThreadState;

public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Held while the write connection is used; this thread's reads go to it as well while it is held.
    class WriteLock {
    public:
        explicit WriteLock(Database& db);
        ~WriteLock();
        WriteLock(const WriteLock&) = delete;
        WriteLock& operator=(const WriteLock&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        ThreadState& m_state;
    };
    // The statements of this thread's read scope see one committed state of the database.
    class ReadScope {
    public:
        explicit ReadScope(Database& db);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        Database& m_db;
        ThreadState& m_state;
        bool m_counted = false; // not inside a write lock
        bool m_own = false;     // the outermost scope, which began the read transaction
    };

    // Everything that writes, or reads what it is about to write, holds this lock.
    [[nodiscard]] WriteLock lock() { return WriteLock(*this); }
    // Until it ends, this thread's prepare, queryInt and queryText read on its own connection (unless it
    // holds the write lock). exec and update always write on the write connection.
    [[nodiscard]] ReadScope read() { return ReadScope(*this); }

    [[nodiscard]] Statement prepare(const std::string& sql);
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
    [[nodiscard]] ThreadState& threadState();
    // This thread reads on its own connection now: in a read scope, without the write lock.
    [[nodiscard]] bool inReadScope();

    std::string m_path;
    std::uint64_t m_serial; // names this database in the threads' states; never reused
    sqlite3* m_db = nullptr;
    std::unique_ptr<StatementCache> m_cache; // finalized before the connection closes
    std::recursive_mutex m_mutex;
    std::mutex m_readersMutex;
    std::vector<std::unique_ptr<Connection>> m_readers; // one per thread that read in a scope
};

} // namespace kv
