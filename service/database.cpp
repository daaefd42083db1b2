/*
 * Runs SQL on one shared write connection, or on a read-only connection that belongs to the
 * calling thread. WriteLock and ReadScope adjust depth counters kept per thread and database, and
 * prepare consults them to choose the connection. The statement then comes from that connection's
 * cache and goes back when it is destroyed. Statements therefore have to end before the lock or
 * scope they were prepared under, and caches before their connections.
 */
#include "database.h"

#include <sqlite3.h>

#include <atomic>

namespace kv {

// A thread's read connection with its cache. The database owns it through m_readers; the thread's
// state holds only a plain pointer.
struct Database::Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<StatementCache> cache;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        cache.reset();
        sqlite3_close(db);
    }
};

// The depths count nested locks and scopes. A scope opened under the write lock is not counted in
// readDepth.
struct Database::ThreadState {
    Connection* reader = nullptr;
    int writeDepth = 0;
    int readDepth = 0;
};

namespace {
std::atomic<std::uint64_t> g_nextSerial{1};
} // namespace

Statement::Statement(sqlite3* db, const std::string& sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("prepare: ") + sqlite3_errmsg(db));
}

Statement::~Statement()
{
    if (m_cache)
        m_cache->giveBack(m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

StatementCache::~StatementCache()
{
    for (auto& [sql, entry] : m_entries)
        sqlite3_finalize(entry.stmt);
}

// Three outcomes: an idle kept statement, a newly compiled one that is kept, or, when the text is
// in use or the cache is full, a separate one that is finalized after use.
Statement StatementCache::borrow(const std::string& sql)
{
    {
        std::lock_guard guard(m_mutex);
        auto it = m_entries.find(sql);
        if (it != m_entries.end() && !it->second.inUse) {
            it->second.inUse = true;
            return Statement(m_db, it->second.stmt, this);
        }
        if (it == m_entries.end() && m_entries.size() < kMaxStatements) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                   nullptr) != SQLITE_OK)
                throw DatabaseError(std::string("prepare: ") + sqlite3_errmsg(m_db));
            // The address of entry may be stored because an unordered_map does not move its
            // elements when it grows, and no entry is erased.
            Entry& entry = m_entries[sql];
            entry = {stmt, true};
            m_byStatement[stmt] = &entry;
            return Statement(m_db, stmt, this);
        }
    }
    return Statement(m_db, sql);
}

void StatementCache::giveBack(sqlite3_stmt* stmt)
{
    // Reset ends the statement's read of the database, as finalizing it would.
    sqlite3_reset(stmt);
    // A reset alone leaves the old values bound, and the next borrower would inherit them. Both
    // calls come before inUse is cleared, so no other thread can take the statement halfway.
    sqlite3_clear_bindings(stmt);
    std::lock_guard guard(m_mutex);
    m_byStatement.at(stmt)->inUse = false;
}

Statement& Statement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        rc = sqlite3_bind_null(m_stmt, index);
    else if (auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else if (auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(m_stmt, index, *d);
    else {
        const auto& s = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the text, so value may be gone by the time the
        // statement steps.
        rc = sqlite3_bind_text(m_stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(std::string("bind: ") + sqlite3_errmsg(m_db));
    return *this;
}

Statement& Statement::bindAll(const std::vector<SqlValue>& values)
{
    // Parameters count from 1, while the columns read by integer, text and isNull count from 0.
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i) + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DatabaseError(std::string("step: ") + sqlite3_errmsg(m_db));
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Statement::integer(int column) const
{
    // NULL reads as 0 here and as an empty string in text; isNull tells them apart.
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::text(int column) const
{
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Database::Database(const std::string& path) : m_path(path), m_serial(g_nextSerial++)
{
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message is copied before the close, since it belongs to the handle. SQLite usually
        // hands out a handle even when opening fails, and it must be closed as well.
        std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw DatabaseError("cannot open database " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // Has to exist before the first exec, which borrows its statement from it.
    m_cache = std::make_unique<StatementCache>(m_db);
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
}

Database::~Database()
{
    m_readers.clear();
    m_cache.reset();
    sqlite3_close(m_db);
}

Database::ThreadState& Database::threadState()
{
    // Keyed by serial rather than address: a later database at the same address starts afresh.
    thread_local std::unordered_map<std::uint64_t, ThreadState> states;
    // The first use on a thread creates an empty state. Locks and scopes keep a reference to it,
    // which stays valid when the map grows.
    return states[m_serial];
}

bool Database::inReadScope()
{
    ThreadState& state = threadState();
    // The write lock takes precedence, so that reads inside a transaction see its uncommitted
    // changes.
    return state.writeDepth == 0 && state.readDepth > 0 && state.reader;
}

// The mutex is recursive: exec may lock again inside a transaction on the same thread.
Database::WriteLock::WriteLock(Database& db) : m_lock(db.m_mutex), m_state(db.threadState())
{
    ++m_state.writeDepth;
}

Database::WriteLock::~WriteLock()
{
    --m_state.writeDepth;
}

Database::ReadScope::ReadScope(Database& db) : m_db(db), m_state(db.threadState())
{
    if (m_state.writeDepth > 0)
        return;
    m_counted = true;
    if (m_state.readDepth++ > 0)
        return;
    if (!m_state.reader) {
        auto reader = std::make_unique<Connection>();
        if (sqlite3_open_v2(db.m_path.c_str(), &reader->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the count is taken back by
            // hand.
            --m_state.readDepth;
            m_counted = false;
            throw DatabaseError(std::string("cannot open a read connection: ") +
                                (reader->db ? sqlite3_errmsg(reader->db) : "out of memory"));
        }
        sqlite3_busy_timeout(reader->db, 5000);
        reader->cache = std::make_unique<StatementCache>(reader->db);
        m_state.reader = reader.get();
        std::lock_guard guard(db.m_readersMutex);
        db.m_readers.push_back(std::move(reader));
    }
    m_own = true;
    // The depth and the reader are set by now, so prepare picks the read connection. A nested
    // scope returned earlier and shares this transaction.
    m_db.prepare("BEGIN").run();
}

Database::ReadScope::~ReadScope()
{
    if (!m_counted)
        return;
    if (!m_own) {
        --m_state.readDepth;
        return;
    }
    try {
        m_db.prepare("COMMIT").run();
    } catch (const DatabaseError&) {
        // A read transaction has nothing to lose; the next BEGIN starts afresh.
        sqlite3_exec(m_state.reader->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    --m_state.readDepth;
}

Statement Database::prepare(const std::string& sql)
{
    return inReadScope() ? threadState().reader->cache->borrow(sql) : m_cache->borrow(sql);
}

void Database::exec(const std::string& sql, const std::vector<SqlValue>& values)
{
    // Locking first raises writeDepth, which sends prepare to the write connection even inside a
    // read scope.
    auto guard = lock();
    auto st = prepare(sql);
    st.bindAll(values).run();
}

std::optional<std::int64_t> Database::queryInt(const std::string& sql, const std::vector<SqlValue>& values)
{
    // Declared before st and so destroyed after it: the statement is handed back while the lock is
    // still held.
    std::optional<WriteLock> guard;
    if (!inReadScope())
        guard.emplace(*this);
    auto st = prepare(sql);
    st.bindAll(values);
    // No row and a NULL in the first column give the same answer.
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.integer(0);
}

std::optional<std::string> Database::queryText(const std::string& sql, const std::vector<SqlValue>& values)
{
    std::optional<WriteLock> guard;
    if (!inReadScope())
        guard.emplace(*this);
    auto st = prepare(sql);
    st.bindAll(values);
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    return st.text(0);
}

int Database::update(const std::string& sql, const std::vector<SqlValue>& values)
{
    // Held across both calls, because the change count belongs to the connection and another
    // thread's write would replace it.
    auto guard = lock();
    exec(sql, values);
    return changes();
}

std::int64_t Database::lastInsertId() const
{
    // Belongs to the write connection, so read it under the same lock as the insert.
    return sqlite3_last_insert_rowid(m_db);
}
int Database::changes() const
{
    return sqlite3_changes(m_db);
}

} // namespace kv
