/*
 * Keeps devices, token hashes and playlists in SQLite over a single connection. The constructor
 * opens the file and runs the setup statements; after that each public method locks m_mutex,
 * prepares Statement objects, binds values, steps and reads columns. registerDevice and
 * addPlaylist, whose reads and writes must hold together, also open a Transaction. A failing
 * Statement throws std::runtime_error, while a row that is not found comes back as an empty
 * optional or false.
 */
#include "database.h"

#include "identity.h"

#include <sqlite3.h>

#include <stdexcept>

namespace orvia::companion {

namespace {

// WAL with synchronous=FULL: a commit is on disk before its answer leaves,
// so an acknowledged write survives the process being killed.
constexpr const char* setupSql[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=FULL",
    "PRAGMA foreign_keys=ON",
    "CREATE TABLE IF NOT EXISTS devices ("
    " id INTEGER PRIMARY KEY,"
    " hardware_id TEXT NOT NULL UNIQUE,"
    " device_code TEXT NOT NULL UNIQUE,"
    " device_key TEXT NOT NULL,"
    " platform TEXT NOT NULL, model TEXT NOT NULL,"
    " os_version TEXT NOT NULL, app_version TEXT NOT NULL,"
    " created_at INTEGER NOT NULL DEFAULT (unixepoch()))",
    "CREATE TABLE IF NOT EXISTS tokens ("
    " token_hash TEXT PRIMARY KEY,"
    " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE)",
    "CREATE INDEX IF NOT EXISTS tokens_device ON tokens(device_id)",
    "CREATE TABLE IF NOT EXISTS playlists ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " device_id INTEGER NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, type TEXT NOT NULL, url TEXT NOT NULL,"
    " username TEXT, password TEXT, epg_url TEXT)",
    "CREATE INDEX IF NOT EXISTS playlists_device ON playlists(device_id, id)",
};

// Owns one prepared statement and turns SQLite error codes into exceptions. Parameters count from
// 1 and result columns from 0; columns may be read only after step() has returned true. Copying is
// off because two owners would finalize the same handle.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : m_db(db)
    {
        // If this throws, the destructor does not run, but nothing leaks: SQLite leaves the handle
        // null when preparing fails.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary such as the result of
        // tokenHash() may be gone before step() runs.
        check(sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int index, const std::optional<std::string>& text)
    {
        // An absent value is stored as SQL NULL, which stays distinct from an empty string when
        // optionalText reads it back.
        if (!text) {
            check(sqlite3_bind_null(m_statement, index));
            return *this;
        }
        return bind(index, *text);
    }
    Statement& bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::optional<std::string> optionalText(int column) const
    {
        // NULL has to be ruled out first, since sqlite3_column_text would return a null pointer
        // for it. The byte count is asked for after the text, so it measures the UTF-8 form and
        // keeps embedded zero bytes.
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return std::string(bytes, std::size_t(sqlite3_column_bytes(m_statement, column)));
    }
    std::string text(int column) const { return optionalText(column).value_or(std::string()); }

private:
    void check(int result) const
    {
        if (result != SQLITE_OK)
            fail();
    }
    // The message is that of the connection's latest failure, so this must be called before
    // another SQLite call is made on m_db.
    [[noreturn]] void fail() const { throw std::runtime_error(sqlite3_errmsg(m_db)); }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// Rolls back unless committed, so a thrown error leaves nothing half-done.
class Transaction {
public:
    explicit Transaction(sqlite3* db)
        : m_db(db)
    {
        // IMMEDIATE takes the write lock at the start, so what the transaction reads cannot be
        // changed by another connection before it writes.
        Statement(db, "BEGIN IMMEDIATE").step();
    }
    ~Transaction()
    {
        // The result is ignored because a destructor that runs while an exception is passing
        // through must not throw.
        if (!m_committed)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        Statement(m_db, "COMMIT").step();
        // Set only once COMMIT has succeeded; if it throws, the flag stays false and the
        // destructor rolls back.
        m_committed = true;
    }

private:
    sqlite3* m_db;
    bool m_committed = false;
};

// Columns: id, name, type, url, username, password, epg_url.
Playlist playlistFrom(const Statement& row)
{
    return { row.integer(0),
        { row.text(1), row.text(2), row.text(3), row.optionalText(4), row.optionalText(5),
            row.optionalText(6) } };
}

} // namespace

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(
            path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close. SQLite usually
        // hands out a handle even when opening fails, and that handle must be closed too.
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open the database: " + reason);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    try {
        for (const char* sql : setupSql)
            execute(sql);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is closed by hand
        // here.
        sqlite3_close(m_db);
        throw;
    }
}

Database::~Database()
{
    // sqlite3_close refuses while statements are still open; the Statement objects are locals of
    // the methods, so they are gone by now.
    sqlite3_close(m_db);
}

void Database::execute(const char* sql)
{
    Statement statement(m_db, sql);
    while (statement.step()) { }
}

// Takes no lock: registerDevice calls it with m_mutex held, and locking that non-recursive mutex
// again would deadlock.
std::optional<Device> Database::deviceByHardwareId(const std::string& hardwareId)
{
    Statement query(m_db, "SELECT id, device_code, device_key FROM devices WHERE hardware_id = ?1");
    query.bind(1, hardwareId);
    if (!query.step())
        return std::nullopt;
    return Device { query.integer(0), query.text(1), query.text(2) };
}

Registration Database::registerDevice(const DeviceInfo& info)
{
    // Declared before the transaction and so destroyed after it: a rollback finishes before
    // another thread can use the connection.
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    std::optional<Device> device = deviceByHardwareId(info.hardwareId);
    if (!device) {
        // A drawn code that is already taken is drawn again.
        for (int attempt = 0; !device; ++attempt) {
            const std::string code = newDeviceCode();
            Statement taken(m_db, "SELECT 1 FROM devices WHERE device_code = ?1");
            taken.bind(1, code);
            if (taken.step()) {
                // The count starts at 0, so the 102nd draw in a row that hits a taken code gives
                // up instead of looping on.
                if (attempt > 100)
                    throw std::runtime_error("no free device code");
                continue;
            }
            const std::string key = newDeviceKey();
            Statement insert(m_db,
                "INSERT INTO devices (hardware_id, device_code, device_key, platform, model, os_version, "
                "app_version)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            insert.bind(1, info.hardwareId).bind(2, code).bind(3, key).bind(4, info.platform);
            insert.bind(5, info.model).bind(6, info.osVersion).bind(7, info.appVersion);
            insert.step();
            // The id column is the rowid, so this is the new device's id; the held mutex keeps
            // other inserts on the connection from changing it. Filling device also ends the loop.
            device = Device { sqlite3_last_insert_rowid(m_db), code, key };
        }
    } else {
        // A known device gets only its descriptive columns refreshed; code and key stay, so
        // whatever was set up with them keeps working.
        Statement update(m_db,
            "UPDATE devices SET platform = ?2, model = ?3, os_version = ?4, app_version = ?5 WHERE id = ?1");
        update.bind(1, device->id).bind(2, info.platform).bind(3, info.model);
        update.bind(4, info.osVersion).bind(5, info.appVersion);
        update.step();
    }
    // Must run before the insert below, or it would delete the new token as well. Being in the
    // same transaction, a failure further down brings the old tokens back.
    Statement revoke(m_db, "DELETE FROM tokens WHERE device_id = ?1");
    revoke.bind(1, device->id);
    revoke.step();
    std::string token = newToken();
    Statement insertToken(m_db, "INSERT INTO tokens (token_hash, device_id) VALUES (?1, ?2)");
    // Only the hash is stored; the plain token leaves through the return value and cannot be read
    // back later.
    insertToken.bind(1, tokenHash(token)).bind(2, device->id);
    insertToken.step();
    transaction.commit();
    return { *device, std::move(token) };
}

std::optional<Device> Database::deviceForToken(const std::string& token)
{
    const std::lock_guard lock(m_mutex);
    Statement query(m_db,
        "SELECT d.id, d.device_code, d.device_key FROM tokens t JOIN devices d ON d.id = t.device_id"
        " WHERE t.token_hash = ?1");
    // Hashed in the same way as at registration, so the lookup compares hashes and uses the
    // primary key.
    query.bind(1, tokenHash(token));
    if (!query.step())
        return std::nullopt;
    return Device { query.integer(0), query.text(1), query.text(2) };
}

std::optional<Device> Database::deviceForCode(const std::string& code)
{
    const std::lock_guard lock(m_mutex);
    Statement query(m_db, "SELECT id, device_code, device_key FROM devices WHERE device_code = ?1");
    query.bind(1, code);
    if (!query.step())
        return std::nullopt;
    return Device { query.integer(0), query.text(1), query.text(2) };
}

std::vector<Playlist> Database::playlists(std::int64_t deviceId)
{
    const std::lock_guard lock(m_mutex);
    Statement query(m_db,
        "SELECT id, name, type, url, username, password, epg_url FROM playlists WHERE device_id = ?1 ORDER "
        "BY id");
    query.bind(1, deviceId);
    std::vector<Playlist> result;
    while (query.step())
        result.push_back(playlistFrom(query));
    return result;
}

// Runs under the lock its caller updatePlaylist holds, and must not take m_mutex itself.
std::optional<Playlist> Database::playlist(std::int64_t deviceId, std::int64_t id)
{
    Statement query(m_db,
        "SELECT id, name, type, url, username, password, epg_url FROM playlists WHERE device_id = ?1 AND id "
        "= ?2");
    query.bind(1, deviceId).bind(2, id);
    if (!query.step())
        return std::nullopt;
    return playlistFrom(query);
}

std::optional<Playlist> Database::addPlaylist(std::int64_t deviceId, const PlaylistFields& fields, int limit)
{
    const std::lock_guard lock(m_mutex);
    Transaction transaction(m_db);
    Statement count(m_db, "SELECT count(*) FROM playlists WHERE device_id = ?1");
    count.bind(1, deviceId);
    // count(*) yields exactly one row, even for a device with no playlists, so the result of
    // step() needs no check.
    count.step();
    // With a limit of 10, a device holding 9 gets its tenth and one holding 10 is refused.
    // Returning here skips commit(), so the transaction rolls back.
    if (count.integer(0) >= limit)
        return std::nullopt;
    Statement insert(m_db,
        "INSERT INTO playlists (device_id, name, type, url, username, password, epg_url)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, deviceId).bind(2, fields.name).bind(3, fields.type).bind(4, fields.url);
    insert.bind(5, fields.username).bind(6, fields.password).bind(7, fields.epgUrl);
    insert.step();
    const std::int64_t id = sqlite3_last_insert_rowid(m_db);
    transaction.commit();
    return Playlist { id, fields };
}

std::optional<Playlist> Database::updatePlaylist(
    std::int64_t deviceId, std::int64_t id, const PlaylistFields& fields)
{
    const std::lock_guard lock(m_mutex);
    Statement update(m_db,
        "UPDATE playlists SET name = ?3, type = ?4, url = ?5, username = ?6, password = ?7, epg_url = ?8"
        " WHERE device_id = ?1 AND id = ?2");
    update.bind(1, deviceId).bind(2, id).bind(3, fields.name).bind(4, fields.type).bind(5, fields.url);
    update.bind(6, fields.username).bind(7, fields.password).bind(8, fields.epgUrl);
    update.step();
    // SQLite counts matched rows even when the new values equal the old ones, so 0 means that this
    // device has no playlist with that id.
    if (sqlite3_changes(m_db) == 0)
        return std::nullopt;
    return playlist(deviceId, id);
}

bool Database::deletePlaylist(std::int64_t deviceId, std::int64_t id)
{
    const std::lock_guard lock(m_mutex);
    Statement remove(m_db, "DELETE FROM playlists WHERE device_id = ?1 AND id = ?2");
    remove.bind(1, deviceId).bind(2, id);
    remove.step();
    return sqlite3_changes(m_db) > 0;
}

} // namespace orvia::companion
