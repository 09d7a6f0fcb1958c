#include "core/db/connection.h"
#include "core/db/datetime.h"
#include "core/db/schema.h"

#include <QDate>
#include <QDateTime>

namespace pos {

namespace {

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(
                stmt, index, to_db_datetime(v.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDate:
            // A calendar day is midnight in the stored form, so it sorts with that day's range bounds.
            rc = sqlite3_bind_text(
                stmt, index, qdate_to_dt(v.toDate()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) throw_db(db);
}

} // namespace

QVariant opt_text(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Session::Session(std::shared_ptr<Connection> conn)
    : conn_(std::move(conn))
{
}

Session::Session(Session&& other) noexcept
    : conn_(std::move(other.conn_))
{
}

Session& Session::operator=(Session&& other) noexcept
{
    if (this != &other) {
        close();
        conn_ = std::move(other.conn_);
    }
    return *this;
}

Session::~Session()
{
    close();
}

void Session::begin_if_writing(const QString& sql, sqlite3_stmt* stmt)
{
    // SQLite itself says whether a statement writes, so a write that does not start with INSERT, UPDATE
    // or DELETE (a WITH clause, a leading comment, DDL) is held for the commit like any other.
    if (sqlite3_stmt_readonly(stmt)) return;
    if (!conn_->in_tx) {
        conn_->run("BEGIN");
        conn_->in_tx = true;
    }
    if (sql.contains(QLatin1String("store_settings"))) conn_->wrote_settings = true;
}

Query Session::query(const QString& sql, const QVariantList& binds)
{
    if (!conn_) throw DbError("session is closed");
    auto [stmt, in_use] = conn_->prepare(sql);
    Query q(conn_, stmt, in_use);
    begin_if_writing(sql, stmt);
    for (int i = 0; i < binds.size(); ++i)
        bind_value(conn_->db, stmt, i + 1, binds.at(i));
    return q;
}

int Session::exec(const QString& sql, const QVariantList& binds)
{
    Query q = query(sql, binds);
    while (q.next()) { }
    return sqlite3_changes(conn_->db);
}

QVariant Session::scalar(const QString& sql, const QVariantList& binds)
{
    Query q = query(sql, binds);
    if (!q.next()) return QVariant();
    return q.value(0);
}

namespace {

// The defaults of one table, in the order of column_defaults().
const std::vector<const ColumnDefault*>* defaults_for(const char* table)
{
    static const auto by_table = [] {
        std::unordered_map<std::string, std::vector<const ColumnDefault*>> map;
        for (const ColumnDefault& d : column_defaults())
            map[d.table].push_back(&d);
        return map;
    }();
    auto it = by_table.find(table);
    return it == by_table.end() ? nullptr : &it->second;
}

} // namespace

qint64 Session::insert(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (");
    QString marks;
    QVariantList binds;
    binds.reserve(int(values.size()));
    bool first = true;
    for (const auto& [column, value] : values) {
        if (!first) {
            sql += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        first = false;
        sql += QLatin1String(column);
        marks += QLatin1Char('?');
        binds.append(value);
    }
    if (const auto* defaults = defaults_for(table)) {
        QString now;
        for (const ColumnDefault* dp : *defaults) {
            const ColumnDefault& d = *dp;
            bool given = false;
            for (const auto& v : values)
                if (qstrcmp(v.first, d.column) == 0) given = true;
            if (given) continue;
            if (!first) {
                sql += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            first = false;
            sql += QLatin1String(d.column);
            marks += QLatin1Char('?');
            if (d.value.isNull()) {
                if (now.isEmpty()) now = utc_now_db();
                binds.append(now);
            } else {
                binds.append(d.value);
            }
        }
    }
    sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    exec(sql, binds);
    return last_insert_id();
}

int Session::update(
    const char* table, qint64 id, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QString sql = QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ");
    QVariantList binds;
    binds.reserve(int(values.size()) + 1);
    bool first = true;
    for (const auto& [column, value] : values) {
        if (!first) sql += QLatin1Char(',');
        first = false;
        sql += QLatin1String(column) + QStringLiteral(" = ?");
        binds.append(value);
    }
    sql += QStringLiteral(" WHERE id = ?");
    binds.append(id);
    return exec(sql, binds);
}

Session::Savepoint Session::savepoint()
{
    if (!conn_) throw DbError("session is closed");
    // A savepoint outside a transaction would open one of its own; start ours first so the commit rule
    // (one BEGIN at the first write, one COMMIT) holds.
    if (!conn_->in_tx) {
        conn_->run("BEGIN");
        conn_->in_tx = true;
    }
    const QString name = QStringLiteral("sp%1").arg(++conn_->savepoint_counter);
    conn_->run(("SAVEPOINT " + name).toUtf8().constData());
    return Savepoint(this, name);
}

Session::Savepoint::Savepoint(Session* session, QString name)
    : session_(session)
    , name_(std::move(name))
{
}

Session::Savepoint::Savepoint(Savepoint&& other) noexcept
    : session_(other.session_)
    , name_(std::move(other.name_))
    , done_(std::exchange(other.done_, true))
{
}

Session::Savepoint::~Savepoint()
{
    if (done_ || !session_->conn_ || !session_->conn_->in_tx) return;
    sqlite3* db = session_->conn_->db;
    const QByteArray to = ("ROLLBACK TO " + name_).toUtf8();
    const QByteArray rel = ("RELEASE " + name_).toUtf8();
    sqlite3_exec(db, to.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, rel.constData(), nullptr, nullptr, nullptr);
}

void Session::Savepoint::release()
{
    if (done_) return;
    done_ = true;
    session_->conn_->run(("RELEASE " + name_).toUtf8().constData());
}

qint64 Session::last_insert_id() const
{
    return conn_ ? sqlite3_last_insert_rowid(conn_->db) : 0;
}

void Session::commit()
{
    if (!conn_) throw DbError("session is closed");
    if (!conn_->in_tx) return;
    conn_->run("COMMIT");
    conn_->in_tx = false;
    if (conn_->wrote_settings) {
        conn_->wrote_settings = false;
        note_settings_committed();
    }
}

void Session::rollback()
{
    if (!conn_ || !conn_->in_tx) return;
    conn_->in_tx = false;
    conn_->wrote_settings = false;
    sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Session::in_transaction() const
{
    return conn_ && conn_->in_tx;
}

sqlite3* Session::handle() const
{
    return conn_ ? conn_->db : nullptr;
}

void Session::close()
{
    if (!conn_) return;
    rollback();
    if (!sqlite3_get_autocommit(conn_->db)) sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    Pool& p = pool();
    if (conn_->path == p.path && conn_.use_count() == 1) p.free.push_back(std::move(conn_));
    conn_.reset();
}

void init_db()
{
    Session s = get_session();
    sqlite3* db = s.handle();
    exec_direct(db, "BEGIN");
    try {
        const bool new_products
            = !s.scalar(
                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'products'"))
                   .isValid();
        for (const TableDef& t : schema_tables())
            exec_direct(db, t.create_sql.toUtf8().constData());
        if (new_products) exec_direct(db, PRODUCTS_BARCODE_INDEX);
        for (const char* index : schema_indexes())
            exec_direct(db, index);
        exec_direct(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace pos
