#include "platform/engine/SqliteStore.h"

#include "platform/engine/Application.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace Engine {

namespace {

constexpr int kSchemaVersion = 1;
// Another process (the prefs command while a game runs) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 2000;
/// Log pages after which a commit folds the log into the database file.
constexpr int kCheckpointPages = 16;
/// Bytes of log kept on disk once it has been folded back.
constexpr int kLogSizeLimit = 64 * 1024;

// The type and the value's storage class must agree and an int must fit in 32 bits, so a
// row written by hand with the wrong shape is refused instead of misread later. NaN is the
// one float SQLite cannot keep as a real: it stores NULL, read back as NaN. The version
// here is kSchemaVersion.
constexpr const char* kCreateSchema = R"sql(
CREATE TABLE IF NOT EXISTS prefs (
    key TEXT PRIMARY KEY NOT NULL,
    type TEXT NOT NULL,
    value,
    CHECK ((type = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)
        OR (type = 'float' AND typeof(value) IN ('real', 'null'))
        OR (type = 'string' AND typeof(value) = 'text'))
) WITHOUT ROWID;
PRAGMA user_version = 1;
PRAGMA application_id = 1178891124;
)sql";
static_assert(SqliteStore::kApplicationId == 1178891124);
constexpr const char* kMark = "PRAGMA application_id = 1178891124";

const char* TypeName(KeyValueStore::Type type)
{
    switch (type) {
    case KeyValueStore::Type::Int:
        return "int";
    case KeyValueStore::Type::Float:
        return "float";
    case KeyValueStore::Type::String:
        return "string";
    }
    return "string";
}

std::optional<KeyValueStore::Type> TypeFromName(std::string_view name)
{
    if (name == "int") return KeyValueStore::Type::Int;
    if (name == "float") return KeyValueStore::Type::Float;
    if (name == "string") return KeyValueStore::Type::String;
    return std::nullopt;
}

/// A prepared statement, reset and unbound after each use so it can be run again.
class Statement
{
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    int Prepare(sqlite3* db, const char* sql)
    {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class Use
{
public:
    explicit Use(const Statement& s) : stmt_(s.get()) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    void Bind(int index, std::string_view text)
    {
        // Bound by length, so keys and values may hold any bytes, quotes and NULs included.
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void Bind(int index, int value) { sqlite3_bind_int(stmt_, index, value); }
    void Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    int Step() { return sqlite3_step(stmt_); }
    std::string_view Text(int column) const
    {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
    }
    int ColumnType(int column) const { return sqlite3_column_type(stmt_, column); }
    int Int(int column) const { return sqlite3_column_int(stmt_, column); }
    double Double(int column) const { return sqlite3_column_double(stmt_, column); }

private:
    sqlite3_stmt* stmt_;
};

std::string ErrorOf(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

int Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

/// What a file holds, read from one snapshot; `error` names the file when it is not a store.
struct Schema
{
    bool fresh = false;
    std::string error;
    bool foreign = false; // read whole, and not a store: not a database, or another schema
};

/// Reads the schema and its version. The caller holds a transaction, so both come from the
/// same snapshot even while another process creates the store.
Schema ReadSchema(sqlite3* db, const std::string& name)
{
    int objects = 0;
    bool hasTable = false;
    int rc;
    {
        Statement schema;
        rc = schema.Prepare(db, "SELECT type, name FROM sqlite_master");
        if (rc == SQLITE_OK) {
            Use use(schema);
            while ((rc = use.Step()) == SQLITE_ROW) {
                ++objects;
                if (use.Text(0) == "table" && use.Text(1) == "prefs") hasTable = true;
            }
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
    }
    if ((rc & 0xff) == SQLITE_NOTADB) return {false, fmt::format("{}: not a SQLite database", name), true};
    if (rc != SQLITE_OK) return {false, fmt::format("{}: cannot read ({})", name, ErrorOf(db))};
    int version = -1;
    {
        Statement pragma;
        if (pragma.Prepare(db, "PRAGMA user_version") == SQLITE_OK) {
            Use use(pragma);
            if (use.Step() == SQLITE_ROW) version = use.Int(0);
        }
    }
    if (objects == 0 && version == 0) return {true, {}};

    std::vector<std::string> columns;
    if (hasTable) {
        Statement info;
        if (info.Prepare(db, "PRAGMA table_info(prefs)") == SQLITE_OK) {
            Use use(info);
            while (use.Step() == SQLITE_ROW)
                columns.emplace_back(use.Text(1));
        }
    }
    if (version != kSchemaVersion || columns != std::vector<std::string>{"key", "type", "value"}) {
        return {false,
                fmt::format("{}: not a device store (expected a table prefs(key, type, value) at schema "
                            "version {}, found version {}{})",
                            name, kSchemaVersion, version, hasTable ? "" : " without that table"),
                true};
    }
    return {false, {}};
}

/// Runs `attempt` again while it reports that another connection is in the way, waiting a
/// little longer each time, for as long as the busy timeout: for the locks that SQLite
/// does not wait on itself, because two waiters could block each other. `attempt` is told
/// how long it has waited so far.
template <class Attempt> auto WhileBusy(Attempt attempt)
{
    int waited = 0;
    for (int pause = 1;; pause = std::min(pause * 2, 20)) {
        bool busy = false;
        auto result = attempt(busy, waited);
        if (!busy || waited >= kBusyTimeoutMs) return result;
        sqlite3_sleep(pause);
        waited += pause;
    }
}

/// Reads an existing file's schema with a connection of its own that writes nothing: not
/// to the file, not to its log, not to its shared-memory index, so another program's
/// database stays byte for byte as it was, and so do the "-wal" and "-shm" beside it.
///
/// Alone with the file, an exclusive lock keeps the index in memory, so none is made or
/// rebuilt, and a log found there is not applied on close. `shared` is for a file that
/// another connection has open: its index is live and is joined as it is; `busy` is set
/// when the exclusive lock is held elsewhere.
Schema ProbeOnce(const std::string& name, bool shared, bool& busy)
{
    std::error_code ec;
    const bool hasLog = std::filesystem::exists(name + "-wal", ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        return {false, fmt::format("{}: the file is read-only", name)};
    }
    if (rc == SQLITE_OK && !shared) rc = Exec(db, "PRAGMA locking_mode = EXCLUSIVE");
    // Without a log, closing removes only the empty one that reading made.
    if (db && hasLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Schema schema;
    if (rc != SQLITE_OK) {
        schema.error = fmt::format("{}: cannot open ({})", name, ErrorOf(db));
    } else {
        // Two exclusive probes would wait on each other: this one does not wait.
        sqlite3_busy_timeout(db, shared ? kBusyTimeoutMs : 0);
        if (Exec(db, "BEGIN") == SQLITE_OK)
            schema = ReadSchema(db, name);
        else
            schema.error = fmt::format("{}: cannot read ({})", name, ErrorOf(db));
        busy = !shared && !schema.error.empty() && sqlite3_errcode(db) == SQLITE_BUSY;
        Exec(db, "ROLLBACK");
    }
    sqlite3_close(db);
    return schema;
}

/// What a file's first bytes say: whether it starts like a database, and its application id.
struct Header
{
    bool readable = false;
    bool database = false;
    std::int32_t applicationId = 0;
    int pageSize = 0;
};

/// Read from the file as it is: a store's header is its first page, written before any other
/// when the log is first folded in, and its mark never changes once written.
Header ReadHeader(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<unsigned char, 100> bytes{};
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    Header header{got >= 0};
    if (got != static_cast<ssize_t>(bytes.size()) || std::memcmp(bytes.data(), "SQLite format 3", 16) != 0)
        return header;
    header.database = true;
    header.applicationId = static_cast<std::int32_t>((std::uint32_t{bytes[68]} << 24) |
                                                     (std::uint32_t{bytes[69]} << 16) |
                                                     (std::uint32_t{bytes[70]} << 8) | std::uint32_t{bytes[71]});
    const int pageSize = (bytes[16] << 8) | bytes[17];
    header.pageSize = pageSize == 1 ? 65536 : pageSize;
    return header;
}

/// Reads a file's schema from the file alone, as if no log were beside it: a log left by a
/// store is applied by SQLite to whatever file now has the store's name, so another
/// program's database put in its place would read as the store, and a checkpoint would
/// write the store's pages into it. Nothing is locked or written.
Schema ReadAlone(const std::string& name)
{
    std::string uri = "file:";
    for (const unsigned char ch : name) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           (ch != 0 && std::strchr("/-._~", ch));
        if (plain)
            uri += static_cast<char>(ch);
        else
            uri += fmt::format("%{:02X}", ch);
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    Schema schema;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        Exec(db, "BEGIN") == SQLITE_OK) {
        schema = ReadSchema(db, name);
        Exec(db, "ROLLBACK");
    }
    sqlite3_close(db);
    return schema;
}

Schema Probe(const std::string& name)
{
    // Held for longer than another probe takes: a live connection, whose index is joined.
    constexpr int kProbeMs = 20;
    return WhileBusy([&](bool& busy, int waited) { return ProbeOnce(name, waited >= kProbeMs, busy); });
}

} // namespace

namespace {
/// Syncs the write-ahead log: every commit in it survives a power loss from then on.
int SyncLog(sqlite3* db)
{
    sqlite3_file* log = nullptr;
    int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (rc == SQLITE_OK && log && log->pMethods) rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    return rc;
}

/// The pages of `pageSize` bytes that the log file beside `name` has room for, those folded
/// already included. The size comes from the file's header: a statement at close cost as
/// much as the rest of the close.
int LogPages(const std::string& name, int pageSize)
{
    struct stat st{};
    if (pageSize <= 0 || ::stat((name + "-wal").c_str(), &st) != 0) return 0;
    constexpr off_t kHeader = 32, kFrameHeader = 24;
    return st.st_size <= kHeader ? 0 : static_cast<int>((st.st_size - kHeader) / (kFrameHeader + pageSize));
}
} // namespace

struct SqliteStore::Connection
{
    sqlite3* db = nullptr;
    Statement get, upsert, remove, removeAll, list;
    bool wal = false;
    bool checked = false; // the file holds a store: its log may be folded into it at close
    bool unsynced = false; // a write was committed since the log was last synced
    bool unmarked = false; // a store made before the header's mark: its next write sets it

    // A short log and its index stay beside the file between launches: folding the log in
    // at every close cost two syncs, and its removal a third at the next launch's first
    // write. What the log holds is made as durable as a close that folded it would have
    // made it. The log is folded and removed as before when it is as long as the automatic
    // checkpoint's (a new launch cannot tell what was folded already and would only ever
    // append to it), and when the file's own header lacks the mark (a new store, or one
    // from before the mark): a log is only ever kept beside a file that says by itself
    // that it is a store, so a launch finding a log beside an unmarked file reads that file
    // alone first. sqlite3_close_v2 lets the statements, finalized after this body, release
    // the connection.
    ~Connection()
    {
        if (wal && checked) {
            if (unsynced) SyncLog(db);
            const char* name = sqlite3_db_filename(db, "main");
            const Header header = name ? ReadHeader(name) : Header{};
            if (header.applicationId != kApplicationId || LogPages(name, header.pageSize) >= kCheckpointPages)
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        }
        sqlite3_close_v2(db);
    }
};

namespace {
/// What says that a file is still the one a kept connection had open, untouched since.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static std::optional<FileIdentity> Of(const std::string& name)
    {
        struct stat st{};
        if (::stat(name.c_str(), &st) != 0) return std::nullopt;
        return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};
} // namespace

/// The connection of the last store closed, while keeping is on.
struct KeptConnection
{
    std::mutex mutex;
    bool on = false;
    std::string name;
    FileIdentity identity;
    std::unique_ptr<SqliteStore::Connection> connection;

    static KeptConnection& Get()
    {
        static KeptConnection kept;
        return kept;
    }
};

void SqliteStore::KeepClosedConnection(bool on)
{
    std::unique_ptr<Connection> closing;
    {
        KeptConnection& kept = KeptConnection::Get();
        std::lock_guard lock(kept.mutex);
        kept.on = on;
        if (!on) closing = std::move(kept.connection);
    }
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, std::string& error)
{
    const std::string name = file.string();
    {
        std::unique_ptr<Connection> other;
        KeptConnection& kept = KeptConnection::Get();
        std::unique_lock lock(kept.mutex);
        if (kept.connection) {
            const auto identity = FileIdentity::Of(name);
            if (kept.name == name && identity && *identity == kept.identity)
                return std::unique_ptr<SqliteStore>(new SqliteStore(file, std::move(kept.connection)));
            // Another file, or this one changed: the kept connection closes (folding its log
            // into its own file) before this one is checked afresh.
            other = std::move(kept.connection);
        }
        lock.unlock();
        other.reset();
    }
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = fmt::format("{}: not a regular file", name);
        return nullptr;
    }
    // An empty file is a store that was never written, and one with our mark is ours; anything
    // else is identified first by a connection that changes nothing.
    bool unmarked = false;
    if (std::filesystem::exists(status) && std::filesystem::file_size(file, ec) > 0 && !ec) {
        const Header header = ReadHeader(name);
        // A store's file starts with its header as soon as it holds anything: a log kept
        // beside another file is never taken for its content.
        if (header.readable && !header.database) {
            error = fmt::format("{}: not a SQLite database", name);
            return nullptr;
        }
        if (header.applicationId != kApplicationId) {
            // A log beside an unmarked file is the store's only after a crash, and only if the
            // file by itself is one too, or still empty.
            if (std::filesystem::exists(name + "-wal", ec)) {
                Schema alone = ReadAlone(name);
                if (alone.foreign) {
                    error = alone.error;
                    return nullptr;
                }
            }
            Schema probed = Probe(name);
            if (probed.error.empty() && header.applicationId != 0)
                probed.error = fmt::format("{}: not a device store (application id {:#x}, expected {:#x})", name,
                                           static_cast<std::uint32_t>(header.applicationId),
                                           static_cast<std::uint32_t>(kApplicationId));
            if (!probed.error.empty()) {
                error = probed.error;
                return nullptr;
            }
            unmarked = true;
        }
    }

    auto connection = std::make_unique<Connection>();
    int rc =
        sqlite3_open_v2(name.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3* db = connection->db;
    if (rc != SQLITE_OK) {
        error = fmt::format("{}: cannot open ({})", name, ErrorOf(db));
        return nullptr;
    }
    // Until the schema is known to be ours, closing must not fold a log into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = fmt::format("{}: the file is read-only", name);
        return nullptr;
    }

    // WAL keeps each commit atomic without an fsync; if the file system cannot do WAL, the
    // rollback journal with full syncs is the safe fallback. The file is known not to be
    // someone else's by now. The first switch upgrades a read lock to a write lock, which
    // SQLite does not wait for while another process opens the same new store.
    const bool wal = connection->wal = WhileBusy([&](bool& busy, int) {
        Statement mode;
        if (mode.Prepare(db, "PRAGMA journal_mode = WAL") != SQLITE_OK) return false;
        Use use(mode);
        int rc = use.Step();
        busy = rc == SQLITE_BUSY;
        return rc == SQLITE_ROW && use.Text(0) == "wal";
    });
    Exec(db, wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL");
    // SQLite's default folds the log back every 1000 pages, so a store of a few pages kept
    // about 4 MB of log on disk, and a nearly full disk stopped the saves. Folding it every
    // kCheckpointPages and cutting it back to kLogSizeLimit keeps the files near what they
    // hold; a commit still survives the death of the process as soon as it returns.
    Exec(db, fmt::format("PRAGMA wal_autocheckpoint = {}", kCheckpointPages).c_str());
    Exec(db, fmt::format("PRAGMA journal_size_limit = {}", kLogSizeLimit).c_str());

    // The check and the first creation are one write transaction: another process opening
    // the same fresh file waits on the busy timeout and then finds the whole schema.
    Schema schema;
    if (Exec(db, "BEGIN IMMEDIATE") == SQLITE_OK)
        schema = ReadSchema(db, name);
    else
        schema.error = fmt::format("{}: cannot read ({})", name, ErrorOf(db));
    if (schema.error.empty() && schema.fresh && Exec(db, kCreateSchema) != SQLITE_OK)
        schema.error = fmt::format("{}: cannot create the store ({})", name, ErrorOf(db));
    if (schema.error.empty() && Exec(db, "COMMIT") != SQLITE_OK)
        schema.error = fmt::format("{}: cannot create the store ({})", name, ErrorOf(db));
    if (!schema.error.empty()) {
        Exec(db, "ROLLBACK");
        error = schema.error;
        return nullptr;
    }
    connection->unmarked = unmarked && !schema.fresh;
    connection->checked = true;
    // In WAL mode the close decides whether the log is folded in (see ~Connection).
    if (!wal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    auto& c = *connection;
    if (c.get.Prepare(db, "SELECT type, value FROM prefs WHERE key = ?1") != SQLITE_OK ||
        c.upsert.Prepare(db,
                         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value") !=
            SQLITE_OK ||
        c.remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1") != SQLITE_OK ||
        c.removeAll.Prepare(db, "DELETE FROM prefs") != SQLITE_OK ||
        c.list.Prepare(db, "SELECT key, type, value FROM prefs ORDER BY key") != SQLITE_OK) {
        error = fmt::format("{}: cannot prepare the store ({})", name, ErrorOf(db));
        return nullptr;
    }
    return std::unique_ptr<SqliteStore>(new SqliteStore(file, std::move(connection)));
}

SqliteStore::SqliteStore(std::filesystem::path file, std::unique_ptr<Connection> connection)
    : file_(std::move(file)), db_(std::move(connection))
{}

SqliteStore::~SqliteStore()
{
    // A batch left open commits, as its guard would have.
    if (batchDepth_ > 0) {
        batchDepth_ = 1;
        EndBatch();
    }
    KeptConnection& kept = KeptConnection::Get();
    std::unique_ptr<Connection> closing;
    std::lock_guard lock(kept.mutex);
    if (!kept.on || !db_ || !sqlite3_get_autocommit(db_->db)) return;
    auto identity = FileIdentity::Of(file_.string());
    if (!identity) return;
    closing = std::move(kept.connection);
    kept.name = file_.string();
    kept.identity = *identity;
    kept.connection = std::move(db_);
}

void SqliteStore::Fail(Scope scope, std::optional<std::string_view> key, std::string what, const char* reason) const
{
    // One standing failure per key and scope: the latest says why.
    std::erase_if(failures_, [&](const Failure& f) { return f.scope == scope && f.key == key; });
    lastError_ = fmt::format("{}: {} ({})", file_.string(), what, reason ? reason : ErrorOf(db_->db));
    failures_.push_back({scope, key ? std::optional<std::string>(*key) : std::nullopt, lastError_});
    if (Application::HasCurrent()) Debug::LogError(lastError_);
}

void SqliteStore::Succeed(Scope scope, std::optional<std::string_view> key) const
{
    if (failures_.empty()) return;
    std::erase_if(failures_, [&](const Failure& f) {
        if (f.scope == Scope::Read) return true;
        if (f.scope != scope) return false;
        return scope != Scope::Write || !key || f.key == key;
    });
    lastError_ = failures_.empty() ? std::string() : failures_.back().message;
}

void SqliteStore::Wrote(int rc, std::string_view key, std::string_view verb)
{
    CheckBatchAlive();
    if (batchOpen_) {
        WroteInBatch(rc, key, fmt::format("{} \"{}\"", verb, key));
        return;
    }
    if (rc == SQLITE_DONE) {
        Stored();
        Succeed(Scope::Write, key);
    } else
        Fail(Scope::Write, key, fmt::format("{} \"{}\"", verb, key));
}

void SqliteStore::WroteInBatch(int rc, std::optional<std::string_view> key, std::string what)
{
    const std::optional<std::string> owned = key ? std::optional<std::string>(std::string(*key)) : std::nullopt;
    if (rc == SQLITE_DONE) {
        // Stored once the batch commits.
        batched_.push_back({owned, std::move(what)});
        return;
    }
    const std::string reason = ErrorOf(db_->db);
    Fail(Scope::Write, key, what, reason.c_str());
    batched_.push_back({owned, std::move(what), true});
    // Some errors (a full disk, I/O) roll the whole transaction back: what it held is lost.
    if (sqlite3_get_autocommit(db_->db)) LoseBatch(reason);
}

void SqliteStore::CheckBatchAlive()
{
    if (batchOpen_ && sqlite3_get_autocommit(db_->db)) LoseBatch("the batch's transaction was rolled back");
}

void SqliteStore::BeginBatch()
{
    if (batchDepth_++ > 0) return;
    // Immediate: the write lock is taken now, so no later write of the batch can meet a
    // snapshot that another process moved on from.
    batchOpen_ = Exec(db_->db, "BEGIN IMMEDIATE") == SQLITE_OK;
    if (!batchOpen_) batchRefused_ = ErrorOf(db_->db);
}

void SqliteStore::EndBatch()
{
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    batchRefused_.reset();
    CheckBatchAlive();
    if (!batchOpen_) return;
    if (Exec(db_->db, "COMMIT") != SQLITE_OK) {
        const std::string reason = ErrorOf(db_->db);
        if (!sqlite3_get_autocommit(db_->db)) Exec(db_->db, "ROLLBACK");
        LoseBatch(reason);
        return;
    }
    batchOpen_ = false;
    if (!batched_.empty()) Stored();
    // In write order, and a success never clears what a later write of the batch reported.
    for (std::size_t i = 0; i < batched_.size(); ++i) {
        const auto& write = batched_[i];
        if (write.failed) continue;
        const bool failedLater = std::any_of(batched_.begin() + static_cast<std::ptrdiff_t>(i) + 1, batched_.end(),
                                             [&](const Pending& p) { return p.failed && (!write.key || p.key == write.key); });
        if (!failedLater) Succeed(Scope::Write, write.key);
    }
    batched_.clear();
}

void SqliteStore::Stored()
{
    db_->unsynced = true;
    // Not a write the caller asked for: when it fails, the next write tries again.
    if (db_->unmarked && Exec(db_->db, kMark) == SQLITE_OK) db_->unmarked = false;
}

bool SqliteStore::RefusedInBatch(std::optional<std::string_view> key, std::string what)
{
    if (!batchRefused_) return false;
    // Written one by one, some of the batch's writes could land and others not.
    Fail(Scope::Write, key, std::move(what), batchRefused_->c_str());
    return true;
}

void SqliteStore::SetBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(db_->db, milliseconds);
}

void SqliteStore::LoseBatch(const std::string& reason)
{
    batchOpen_ = false;
    for (const auto& write : batched_)
        if (!write.failed) Fail(Scope::Write, write.key, write.what, reason.c_str());
    batched_.clear();
}

bool SqliteStore::HasKey(std::string_view key) const
{
    return TypeOf(key).has_value();
}

std::optional<KeyValueStore::Type> SqliteStore::TypeOf(std::string_view key) const
{
    Use use(db_->get);
    use.Bind(1, key);
    int rc = use.Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) Succeed(Scope::Read);
    if (rc == SQLITE_ROW) return TypeFromName(use.Text(0));
    if (rc != SQLITE_DONE) Fail(Scope::Read, key, fmt::format("cannot read \"{}\"", key));
    return std::nullopt;
}

int SqliteStore::GetInt(std::string_view key, int defaultValue) const
{
    Use use(db_->get);
    use.Bind(1, key);
    int rc = use.Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) Succeed(Scope::Read);
    if (rc == SQLITE_ROW) return use.Text(0) == "int" ? use.Int(1) : defaultValue;
    if (rc != SQLITE_DONE) Fail(Scope::Read, key, fmt::format("cannot read \"{}\"", key));
    return defaultValue;
}

float SqliteStore::GetFloat(std::string_view key, float defaultValue) const
{
    Use use(db_->get);
    use.Bind(1, key);
    int rc = use.Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) Succeed(Scope::Read);
    if (rc == SQLITE_ROW) {
        if (use.Text(0) != "float") return defaultValue;
        if (use.ColumnType(1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        return static_cast<float>(use.Double(1));
    }
    if (rc != SQLITE_DONE) Fail(Scope::Read, key, fmt::format("cannot read \"{}\"", key));
    return defaultValue;
}

std::string SqliteStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    Use use(db_->get);
    use.Bind(1, key);
    int rc = use.Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) Succeed(Scope::Read);
    if (rc == SQLITE_ROW) return std::string(use.Text(0) == "string" ? use.Text(1) : defaultValue);
    if (rc != SQLITE_DONE) Fail(Scope::Read, key, fmt::format("cannot read \"{}\"", key));
    return std::string(defaultValue);
}

void SqliteStore::SetInt(std::string_view key, int value)
{
    if (RefusedInBatch(key, fmt::format("cannot write \"{}\"", key))) return;
    Use use(db_->upsert);
    use.Bind(1, key);
    use.Bind(2, TypeName(Type::Int));
    use.Bind(3, value);
    Wrote(use.Step(), key, "cannot write");
}

void SqliteStore::SetFloat(std::string_view key, float value)
{
    if (RefusedInBatch(key, fmt::format("cannot write \"{}\"", key))) return;
    Use use(db_->upsert);
    use.Bind(1, key);
    use.Bind(2, TypeName(Type::Float));
    use.Bind(3, static_cast<double>(value));
    Wrote(use.Step(), key, "cannot write");
}

void SqliteStore::SetString(std::string_view key, std::string_view value)
{
    if (RefusedInBatch(key, fmt::format("cannot write \"{}\"", key))) return;
    Use use(db_->upsert);
    use.Bind(1, key);
    use.Bind(2, TypeName(Type::String));
    use.Bind(3, value);
    Wrote(use.Step(), key, "cannot write");
}

void SqliteStore::DeleteKey(std::string_view key)
{
    if (RefusedInBatch(key, fmt::format("cannot delete \"{}\"", key))) return;
    Use use(db_->remove);
    use.Bind(1, key);
    Wrote(use.Step(), key, "cannot delete");
}

void SqliteStore::DeleteAll()
{
    if (RefusedInBatch(std::nullopt, "cannot delete every key")) return;
    Use use(db_->removeAll);
    const int rc = use.Step();
    CheckBatchAlive();
    if (batchOpen_) {
        WroteInBatch(rc, std::nullopt, "cannot delete every key");
    } else if (rc == SQLITE_DONE) {
        Stored();
        Succeed(Scope::Write);
    } else {
        Fail(Scope::Write, std::nullopt, "cannot delete every key");
    }
}

void SqliteStore::Save()
{
    // A committed write survives the death of the process already. Syncing the log once
    // makes every write since the last Save() survive a power loss as well; SQLite folds
    // the log into the file in its own passive checkpoints and at close, off this path.
    // Without WAL each commit synced itself.
    if (!db_->wal || !db_->unsynced) {
        Succeed(Scope::Sync);
        return;
    }
    const int rc = SyncLog(db_->db);
    if (rc == SQLITE_OK) {
        db_->unsynced = false;
        Succeed(Scope::Sync);
    } else {
        Fail(Scope::Sync, std::nullopt, "cannot sync the write-ahead log", sqlite3_errstr(rc));
    }
}

std::vector<KeyValueStore::Entry> SqliteStore::Entries() const
{
    std::vector<Entry> out;
    Use use(db_->list);
    int rc;
    while ((rc = use.Step()) == SQLITE_ROW) {
        auto type = TypeFromName(use.Text(1));
        if (!type) continue;
        std::string text;
        switch (*type) {
        case Type::Int:
            text = fmt::format("{}", use.Int(2));
            break;
        case Type::Float:
            text = use.ColumnType(2) == SQLITE_NULL ? "nan"
                                                    : fmt::format("{}", static_cast<float>(use.Double(2)));
            break;
        case Type::String:
            text = use.Text(2);
            break;
        }
        out.push_back({std::string(use.Text(0)), *type, std::move(text)});
    }
    if (rc == SQLITE_DONE)
        Succeed(Scope::Read);
    else
        Fail(Scope::Read, std::nullopt, "cannot list the keys");
    return out;
}

} // namespace Engine
