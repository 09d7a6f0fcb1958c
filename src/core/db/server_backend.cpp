// The server backend: pooled libpq connections to the shop's PostgreSQL server.
//
// The program's SQL is written once, in the subset both backends run. What differs is settled here:
// placeholders (? and ?N become $n), the few SQLite-only forms the SQL uses (translated once per
// statement, see translate_sql), the id of an inserted row (RETURNING id), the write lock of a unit of
// work (an advisory lock), the change counter, and the database's own error sentences, which are given
// in the embedded backend's words where the program or its users know those ("UNIQUE constraint
// failed: products.sku").
#include "core/db/connection.h"
#include "core/db/datetime.h"
#include "core/db/server_schema.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <libpq-fe.h>
#include <poll.h>
#include <string>
#include <unordered_map>
#include <utility>

namespace pos {

namespace {

constexpr const char* SIBLING_LOCK_MESSAGE = "another open session of this program holds the database";
constexpr const char* UNREACHABLE_MESSAGE = "the database server cannot be reached";
// A lock of another till is waited for this long, as the embedded backend's busy timeout.
constexpr int LOCK_TIMEOUT_MS = 5000;
// A lock that a session of this program holds can never be given up while we wait (one thread).
constexpr int SIBLING_LOCK_TIMEOUT_MS = 50;
// Every wait on the server is bounded, so that a server that went quiet (paused, or the network cut
// without a word) costs an action seconds, not the till: the server ends a statement after
// STATEMENT_TIMEOUT_MS itself, and the till gives up a connection whose answer has not come
// REPLY_TIMEOUT_MS after it asked. Lock waits (LOCK_TIMEOUT_MS) end well within both.
constexpr int STATEMENT_TIMEOUT_MS = 9000;
constexpr int REPLY_TIMEOUT_MS = 10000;
// The start-up lock waits for another till's whole start-up.
constexpr int STARTUP_LOCK_TIMEOUT_MS = 120000;
// libpq's own bounds: the connection attempt, and on a network a peer that stopped answering (TCP
// keepalives while idle, tcp_user_timeout while data is unacknowledged).
// The same bounds are given to the server's client programs (server_tool_conninfo).
constexpr std::pair<const char*, const char*> CONNECTION_LIMITS[]
    = { { "connect_timeout", "5" }, { "keepalives", "1" }, { "keepalives_idle", "5" },
          { "keepalives_interval", "2" }, { "keepalives_count", "2" }, { "tcp_user_timeout", "10000" } };
constexpr size_t LIMIT_COUNT = std::size(CONNECTION_LIMITS);

// Result type numbers of the server (pg_type oids).
constexpr Oid BOOL_OID = 16;
constexpr Oid BYTEA_OID = 17;
constexpr Oid INT8_OID = 20;
constexpr Oid INT2_OID = 21;
constexpr Oid INT4_OID = 23;
constexpr Oid OID_OID = 26;
constexpr Oid FLOAT4_OID = 700;
constexpr Oid FLOAT8_OID = 701;
constexpr Oid NUMERIC_OID = 1700;

// ---- SQL translation ----

// The SQLite-only forms the program's SQL uses, in the server's form. Each is matched as the program
// writes it; the translation runs once per statement text and connection.
QString rewrite_forms(QString sql)
{
    // The "active" condition: flags are small integers on the server, never text.
    static const QRegularExpression active(
        QStringLiteral("CASE\\s+typeof\\(\\s*([\\w.]+)\\s*\\)\\s+WHEN\\s+'text'\\s+THEN\\s+lower\\(\\s*"
                       "trim\\(\\s*\\1\\s*\\)\\s*\\)"
                       "\\s+IN\\s*\\(\\s*'1'\\s*,\\s*'true'\\s*\\)\\s+ELSE\\s+\\1\\s*<>\\s*0\\s+END"));
    // "ORDER BY +name" keeps SQLite from walking an index; the server has no unary plus on text.
    static const QRegularExpression unary_plus(QStringLiteral("(ORDER\\s+BY\\s+|,\\s*)\\+(?=[A-Za-z_])"));
    // An id list bound as one JSON array.
    static const QRegularExpression json_ids(
        QStringLiteral("SELECT\\s+value\\s+FROM\\s+json_each\\(\\s*\\?\\s*\\)"));
    if (sql.contains(QLatin1String("typeof("))) sql.replace(active, QStringLiteral("\\1 <> 0"));
    if (sql.contains(QLatin1Char('+'))) sql.replace(unary_plus, QStringLiteral("\\1"));
    if (sql.contains(QLatin1String("json_each")))
        sql.replace(json_ids,
            QStringLiteral(
                "SELECT CAST(value AS bigint) AS value FROM json_array_elements_text(CAST(? AS json)) "
                "AS json_ids(value)"));
    return sql;
}

struct Translated {
    QByteArray sql;
    int params = 0;
    bool writes = true;
};

bool is_word_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Placeholders become $n (a bare ? takes the next number after the highest so far, as in SQLite), and
// the statement's first word tells whether it writes. Literals, quoted names and comments are skipped.
Translated translate_sql(const QString& original)
{
    const QString sql = rewrite_forms(original);
    Translated out;
    QString text;
    text.reserve(sql.size() + 16);
    int highest = 0;
    QString first_word;
    bool saw_write_word = false;
    bool saw_for_update = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            text += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            text += QStringView(sql).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            int number = 0;
            while (j < n && sql[j].isDigit())
                number = number * 10 + sql[j++].digitValue();
            if (j == i + 1) number = highest + 1;
            highest = std::max(highest, number);
            text += QLatin1Char('$') + QString::number(number);
            i = j;
            continue;
        }
        if (c.isLetter()) {
            qsizetype j = i;
            while (j < n && is_word_char(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (first_word.isEmpty()) first_word = word.toString().toUpper();
            if (word.compare(QLatin1String("INSERT"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) == 0)
                saw_write_word = true;
            if (word.compare(QLatin1String("FOR"), Qt::CaseInsensitive) == 0) saw_for_update = true;
            text += word;
            i = j;
            continue;
        }
        text += c;
        ++i;
    }
    out.sql = text.toUtf8();
    out.params = highest;
    if (first_word == QLatin1String("SELECT") || first_word == QLatin1String("VALUES")
        || first_word == QLatin1String("SHOW") || first_word == QLatin1String("EXPLAIN"))
        out.writes = saw_for_update && saw_write_word; // SELECT ... FOR UPDATE takes row locks
    else if (first_word == QLatin1String("WITH"))
        out.writes = saw_write_word;
    else
        out.writes = true;
    return out;
}

// ---- values ----

std::string number_text(qint64 v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string number_text(double v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A bound value as the server's text form; false for NULL.
bool value_text(const QVariant& v, std::string& out)
{
    if (v.isNull() || !v.isValid()) return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        out = v.toBool() ? "1" : "0";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out = number_text(qint64(v.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        out = number_text(v.toDouble());
        break;
    case QMetaType::QDateTime:
        out = to_db_datetime(v.toDateTime()).toStdString();
        break;
    case QMetaType::QDate:
        // A calendar day is midnight in the stored form, so it sorts with that day's range bounds.
        out = qdate_to_dt(v.toDate()).toStdString();
        break;
    case QMetaType::QByteArray:
        out = "\\x" + v.toByteArray().toHex().toStdString();
        break;
    default: {
        const QByteArray t = v.toString().toUtf8();
        out.assign(t.constData(), size_t(t.size()));
        break;
    }
    }
    return true;
}

std::string field(const PGresult* r, int code)
{
    const char* v = PQresultErrorField(r, code);
    return v ? std::string(v) : std::string();
}

// "Key (sku)=(A-1) already exists." -> "sku"; "Key (a, b)=..." -> "a, b" (each with the table's name).
std::string key_columns(const std::string& table, const std::string& detail)
{
    const size_t open = detail.find('(');
    const size_t close = detail.find(")=");
    if (open == std::string::npos || close == std::string::npos || close < open) return table;
    std::string out;
    const std::string cols = detail.substr(open + 1, close - open - 1);
    size_t start = 0;
    while (start <= cols.size()) {
        size_t comma = cols.find(", ", start);
        if (comma == std::string::npos) comma = cols.size();
        if (!out.empty()) out += ", ";
        out += table + "." + cols.substr(start, comma - start);
        start = comma + 2;
    }
    return out;
}

// A lock's number: a hash of its name (FNV-1a), the same in every till.
quint64 lock_key(const char* name)
{
    quint64 h = 1469598103934665603ULL;
    for (const char* p = name; *p; ++p)
        h = (h ^ quint64(static_cast<unsigned char>(*p))) * 1099511628211ULL;
    return h;
}

// "ulvio-pos@{host name}", within the server's 63 bytes of an application name, cut by characters.
QByteArray till_application_name()
{
    const QString host = QSysInfo::machineHostName();
    const QList<uint> chars
        = (host.isEmpty() ? QStringLiteral("ulvio-pos") : QStringLiteral("ulvio-pos@") + host).toUcs4();
    QByteArray name;
    for (const uint c : chars) {
        const QByteArray one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8();
        if (name.size() + one.size() > 63) break;
        name += one;
    }
    return name;
}

// The answer to what was just sent on `conn` (`sent`: what the PQsend call returned), as PQexec gives it:
// the first failure, or else the last result; nullptr when the connection failed or no answer came
// within `timeout_ms` (then timed_out is set). Closing the connection is the caller's answer to a
// silence, rather than a cancel request, which waits for the same silent server.
PGresult* await_reply(PGconn* conn, int sent, int timeout_ms, bool& timed_out)
{
    timed_out = false;
    if (!sent) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    PGresult* kept = nullptr;
    for (;;) {
        while (!PQisBusy(conn)) {
            PGresult* r = PQgetResult(conn);
            if (!r) return kept;
            const ExecStatusType st = PQresultStatus(r);
            const bool failed = st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE;
            if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR && !failed) {
                PQclear(r);
            } else {
                if (kept) PQclear(kept);
                kept = r;
            }
            if (PQstatus(conn) != CONNECTION_OK) return kept;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd fd { PQsocket(conn), POLLIN, 0 };
        const int ready = left > 0 ? ::poll(&fd, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || PQconsumeInput(conn) != 1) {
            timed_out = ready <= 0;
            if (kept) PQclear(kept);
            return nullptr;
        }
    }
}

// The connection's settings before the installation's string, which overrides them; the encoding is ours.
struct ConnectParams {
    explicit ConnectParams(const QString& conninfo)
        : info(conninfo.toUtf8())
    {
        for (size_t i = 0; i < LIMIT_COUNT; ++i) {
            keys[i] = CONNECTION_LIMITS[i].first;
            values[i] = CONNECTION_LIMITS[i].second;
        }
        const char* const rest_keys[] = { "application_name", "dbname", "client_encoding" };
        const char* const rest_values[] = { app_name.constData(), info.constData(), "UTF8" };
        for (size_t i = 0; i < std::size(rest_keys); ++i) {
            keys[LIMIT_COUNT + i] = rest_keys[i];
            values[LIMIT_COUNT + i] = rest_values[i];
        }
    }
    // The application name tells the tills apart on the server (a restore names the ones connected).
    const QByteArray app_name = till_application_name();
    QByteArray info;
    // The limits, the three above, and the null that ends each list.
    const char* keys[LIMIT_COUNT + 4] = {};
    const char* values[LIMIT_COUNT + 4] = {};
};

class ServerConnection;

// Every server connection of the process: a write that would wait on a lock looks here whether one of
// its own siblings may hold it.
std::vector<ServerConnection*>& live_server_connections()
{
    static auto* all = new std::vector<ServerConnection*>;
    return *all;
}

class ServerStatement final : public Statement {
public:
    ServerStatement(ServerConnection* conn, std::string name, const Translated& t)
        : conn_(conn)
        , name_(std::move(name))
        , writes_(t.writes)
        , values_(size_t(t.params))
        , is_null_(size_t(t.params), true)
    {
    }
    ~ServerStatement() override { clear(); }

    bool writes() const override { return writes_; }
    void bind(int index, const QVariant& value) override
    {
        if (index < 1 || index > int(values_.size())) throw DbError("column index out of range");
        is_null_[size_t(index - 1)] = !value_text(value, values_[size_t(index - 1)]);
    }
    void execute() override;
    bool step() override
    {
        if (!result_) return false;
        if (row_ + 1 >= rows_) return false;
        ++row_;
        return true;
    }
    void reset() override
    {
        clear();
        std::fill(is_null_.begin(), is_null_.end(), true);
    }

    int column_count() const override { return result_ ? PQnfields(result_) : 0; }
    const char* column_name(int column) const override { return result_ ? PQfname(result_, column) : ""; }
    int type(int column) const override
    {
        if (PQgetisnull(result_, row_, column)) return COLUMN_NULL;
        return kind(column);
    }
    qint64 int64(int column) const override
    {
        const char* v = PQgetvalue(result_, row_, column);
        const int len = PQgetlength(result_, row_, column);
        switch (oid(column)) {
        case BOOL_OID:
            return v[0] == 't' ? 1 : 0;
        case INT2_OID:
        case INT4_OID:
        case INT8_OID:
        case OID_OID: {
            qint64 out = 0;
            std::from_chars(v, v + len, out);
            return out;
        }
        default:
            return qint64(real(column));
        }
    }
    double real(int column) const override
    {
        const char* v = PQgetvalue(result_, row_, column);
        const int len = PQgetlength(result_, row_, column);
        if (oid(column) == BOOL_OID) return v[0] == 't' ? 1.0 : 0.0;
        double out = 0.0;
        const auto r = std::from_chars(v, v + len, out);
        if (r.ec != std::errc()) {
            if (std::strcmp(v, "Infinity") == 0) return HUGE_VAL;
            if (std::strcmp(v, "-Infinity") == 0) return -HUGE_VAL;
        }
        return out;
    }
    QString text(int column) const override
    {
        if (!result_ || PQgetisnull(result_, row_, column)) return QString();
        if (oid(column) == BOOL_OID) return PQgetvalue(result_, row_, column)[0] == 't' ? "1" : "0";
        return QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    }
    QByteArray blob(int column) const override
    {
        if (oid(column) != BYTEA_OID)
            return QByteArray(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
        size_t len = 0;
        unsigned char* raw = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row_, column)), &len);
        QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(len));
        PQfreemem(raw);
        return out;
    }

    bool prepared = false;
    const std::string& name() const { return name_; }

private:
    Oid oid(int column) const { return oids_[size_t(column)]; }
    int kind(int column) const
    {
        switch (oid(column)) {
        case BOOL_OID:
        case INT2_OID:
        case INT4_OID:
        case INT8_OID:
        case OID_OID:
            return COLUMN_INTEGER;
        case FLOAT4_OID:
        case FLOAT8_OID:
            return COLUMN_FLOAT;
        case NUMERIC_OID: {
            // SUM over integers is numeric on the server: whole values read as integers, as in SQLite.
            const char* v = PQgetvalue(result_, row_, column);
            return std::strpbrk(v, ".eEN") ? COLUMN_FLOAT : COLUMN_INTEGER;
        }
        case BYTEA_OID:
            return COLUMN_BLOB;
        default:
            return COLUMN_TEXT;
        }
    }
    void clear()
    {
        if (result_) PQclear(result_);
        result_ = nullptr;
        rows_ = 0;
        row_ = -1;
    }

    ServerConnection* conn_;
    std::string name_; // the prepared statement's name; empty for one used once
    bool writes_;
    std::vector<std::string> values_;
    std::vector<bool> is_null_;
    PGresult* result_ = nullptr;
    std::vector<Oid> oids_;
    int rows_ = 0;
    int row_ = -1;
    friend class ServerConnection;
};

class ServerConnection final : public Connection {
public:
    explicit ServerConnection(const QString& conninfo)
        : Connection(DatabaseBackend::Server, QStringLiteral("server:") + conninfo)
    {
        const ConnectParams params(conninfo);
        conn_ = PQconnectdbParams(params.keys, params.values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            PQfinish(conn_);
            conn_ = nullptr;
            throw DbError(QStringLiteral("the database server %1 cannot be reached: %2")
                              .arg(server_display(conninfo), QString::fromStdString(why))
                              .toStdString());
        }
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        run(("SET lock_timeout = 5000; SET statement_timeout = " + std::to_string(STATEMENT_TIMEOUT_MS)
            + "; SET extra_float_digits = 1; SET standard_conforming_strings = on")
                .c_str());
        lock_timeout_ = LOCK_TIMEOUT_MS;
        live_server_connections().push_back(this);
    }
    ~ServerConnection() override
    {
        auto& all = live_server_connections();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        for (auto& [sql, stmt] : cache)
            delete stmt;
        cache.clear();
        if (conn_) PQfinish(conn_);
    }

    Statement* prepare(const QString& sql) override
    {
        auto it = cache.find(sql);
        if (it != cache.end() && take_cached(it->second)) return it->second;
        const Translated t = translate_sql(sql);
        const bool keep = it == cache.end() && cache.size() < 256;
        auto* s
            = new ServerStatement(this, keep ? "s" + std::to_string(++statement_counter_) : std::string(), t);
        s->in_use = true;
        try {
            PGresult* r = reply(PQsendPrepare(conn_, s->name_.c_str(), t.sql.constData(), t.params, nullptr));
            check(r, PGRES_COMMAND_OK);
            PQclear(r);
        } catch (...) {
            delete s;
            throw;
        }
        s->prepared = true;
        if (keep) {
            s->cached = true;
            cache.emplace(sql, s);
        }
        return s;
    }

    void run(const char* sql) override
    {
        const bool commit = std::strcmp(sql, "COMMIT") == 0;
        // A connection that the server had already ended never carried the commit out.
        if (commit && !still_open()) throw DbError(UNREACHABLE_MESSAGE);
        const int sent = conn_ ? PQsendQuery(conn_, sql) : 0;
        PGresult* r = reply(sent);
        // A commit that went out and got no answer, because the server went silent or the connection
        // broke meanwhile, may have been carried out or not: only looking can tell.
        if (commit && sent
            && (!r || (PQresultStatus(r) != PGRES_COMMAND_OK && PQstatus(conn_) != CONNECTION_OK))) {
            if (r) PQclear(r);
            throw DbError(COMMIT_UNCONFIRMED_MESSAGE);
        }
        check(r, PGRES_COMMAND_OK);
        // A COMMIT of a transaction that a failure already ended rolls it back and says only that.
        const bool rolled_back = commit && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0;
        PQclear(r);
        if (rolled_back) throw DbError("the transaction was rolled back after an earlier failure");
    }
    void run_quietly(const char* sql) noexcept override
    {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return;
        PQclear(reply(PQsendQuery(conn_, sql)));
        // Settings made inside a rolled-back transaction are undone with it.
        lock_timeout_ = -1;
    }
    bool backend_in_transaction() const override
    {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
        const PGTransactionStatusType st = PQtransactionStatus(conn_);
        return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
    }
    int changes() const override { return changes_; }
    qint64 last_insert_id() override
    {
        PGresult* r = reply(PQsendQuery(conn_, "SELECT lastval()"));
        qint64 id = 0;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
            const char* v = PQgetvalue(r, 0, 0);
            std::from_chars(v, v + std::strlen(v), id);
        }
        PQclear(r);
        return id;
    }
    bool insert_returns_id() const override { return true; }
    void write_lock(const char* name) override
    {
        set_lock_timeout_for_write();
        const std::string key = number_text(qint64(lock_key(name)));
        const char* values[] = { key.c_str() };
        PGresult* r = reply(PQsendQueryParams(conn_, "SELECT pg_advisory_xact_lock(CAST($1 AS bigint))", 1,
            nullptr, values, nullptr, nullptr, 0));
        check(r, PGRES_TUPLES_OK);
        PQclear(r);
    }
    bool broken() const override { return !conn_ || PQstatus(conn_) != CONNECTION_OK; }
    bool still_open() override
    {
        // Reads whatever the server sent meanwhile (an ended connection's farewell first, its closed
        // socket at the next read); either failing turns the status bad.
        if (!conn_) return false;
        for (int i = 0; i < 2 && PQstatus(conn_) == CONNECTION_OK; ++i)
            if (PQconsumeInput(conn_) != 1) break;
        return PQstatus(conn_) == CONNECTION_OK;
    }

    // A lock of that name held until this connection closes, waited for as long as a start-up may take.
    void hold_session_lock(const char* name)
    {
        const std::string key = number_text(qint64(lock_key(name)));
        const std::string limit = std::to_string(STARTUP_LOCK_TIMEOUT_MS);
        run(("SET lock_timeout = " + limit + "; SET statement_timeout = " + limit).c_str());
        lock_timeout_ = -1;
        const char* values[] = { key.c_str() };
        PGresult* r = reply(PQsendQueryParams(conn_, "SELECT pg_advisory_lock(CAST($1 AS bigint))", 1,
                                nullptr, values, nullptr, nullptr, 0),
            STARTUP_LOCK_TIMEOUT_MS + REPLY_TIMEOUT_MS);
        check(r, PGRES_TUPLES_OK);
        PQclear(r);
    }

    void execute(ServerStatement& s)
    {
        if (s.writes_) set_lock_timeout_for_write();
        const size_t n = s.values_.size();
        std::vector<const char*> values(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = s.is_null_[i] ? nullptr : s.values_[i].c_str();
        s.clear();
        PGresult* r = reply(
            PQsendQueryPrepared(conn_, s.name_.c_str(), int(n), values.data(), nullptr, nullptr, /*text*/ 0));
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) check(r, PGRES_TUPLES_OK);
        s.result_ = r;
        s.rows_ = PQntuples(r);
        if (s.oids_.empty() || int(s.oids_.size()) != PQnfields(r)) {
            s.oids_.resize(size_t(PQnfields(r)));
            for (int c = 0; c < PQnfields(r); ++c)
                s.oids_[size_t(c)] = PQftype(r, c);
        }
        const char* tuples = PQcmdTuples(r);
        changes_ = 0;
        std::from_chars(tuples, tuples + std::strlen(tuples), changes_);
    }

    std::unordered_map<QString, ServerStatement*> cache;

private:
    bool sibling_in_transaction() const
    {
        for (const ServerConnection* other : live_server_connections())
            if (other != this && other->target() == target() && other->in_tx) return true;
        return false;
    }

    // A write waits for another till's lock up to LOCK_TIMEOUT_MS; while a session of this program is in
    // a transaction, the lock may be its own, which no wait can end, so it gives up almost at once.
    void set_lock_timeout_for_write()
    {
        const bool sibling = sibling_in_transaction();
        const int wanted = sibling ? SIBLING_LOCK_TIMEOUT_MS : LOCK_TIMEOUT_MS;
        waiting_on_sibling_ = sibling;
        if (lock_timeout_ == wanted) return;
        const std::string sql = "SET lock_timeout = " + std::to_string(wanted);
        PGresult* r = reply(PQsendQuery(conn_, sql.c_str()));
        check(r, PGRES_COMMAND_OK);
        PQclear(r);
        lock_timeout_ = wanted;
    }

    // The answer to what was just sent, at most `timeout_ms` away (await_reply). A server that has not
    // answered by then is given up: the connection is closed (the server rolls its side back when it
    // notices), and check() reports the nullptr as the server not reachable.
    PGresult* reply(int sent, int timeout_ms = REPLY_TIMEOUT_MS)
    {
        bool timed_out = false;
        PGresult* r = await_reply(conn_, sent, timeout_ms, timed_out);
        reply_timed_out_ = timed_out;
        if (timed_out) {
            PQfinish(conn_);
            conn_ = nullptr;
        }
        return r;
    }

    // Throws DbError with the server's sentence unless the result has the expected status.
    void check(PGresult* r, ExecStatusType expected)
    {
        const ExecStatusType st = PQresultStatus(r);
        if (r && (st == expected || (expected == PGRES_TUPLES_OK && st == PGRES_COMMAND_OK))) return;
        if (!r || PQstatus(conn_) != CONNECTION_OK) {
            if (r) PQclear(r);
            throw DbError(UNREACHABLE_MESSAGE);
        }
        const std::string state = field(r, PG_DIAG_SQLSTATE);
        const std::string table = field(r, PG_DIAG_TABLE_NAME);
        std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY);
        if (message.empty()) message = PQresultErrorMessage(r);
        if (state == "23505") {
            message = "UNIQUE constraint failed: " + key_columns(table, field(r, PG_DIAG_MESSAGE_DETAIL));
        } else if (state == "23502") {
            message = "NOT NULL constraint failed: " + table + "." + field(r, PG_DIAG_COLUMN_NAME);
        } else if (state == "55P03") {
            message = waiting_on_sibling_ ? SIBLING_LOCK_MESSAGE : "database is locked";
        } else if (state == "40P01" || state == "40001") {
            PQclear(r);
            lock_timeout_ = -1;
            throw DbConflictError(CONFLICT_MESSAGE);
        } else if (state == "53100") {
            message = "database or disk is full";
        } else if (state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03") {
            message = UNREACHABLE_MESSAGE;
        }
        PQclear(r);
        // The failed statement ended the server's transaction; settings made in it are undone.
        lock_timeout_ = -1;
        throw DbError(message);
    }

    PGconn* conn_ = nullptr;
    int changes_ = 0;
    int lock_timeout_ = -1; // the connection's lock_timeout as last set, -1 when not known
    bool waiting_on_sibling_ = false;
    bool reply_timed_out_ = false; // the last reply() gave up waiting
    quint64 statement_counter_ = 0;
};

void ServerStatement::execute()
{
    conn_->execute(*this);
}

// The server's own change counter: one past the newest finished transaction that wrote, for the whole
// server. Asked once a second by a screen's timer on the program's one thread, so it never waits long: it
// keeps a connection of its own, gives the connection and each answer PROBE_WAIT_MS, and after a silence
// or a failure leaves the server alone for PROBE_RETRY_MS (version() is then empty at once) and says
// it is not reachable until an answer comes again.
class ServerChangeProbe;

// Every change probe of the process, and how many ChangeProbesPaused are alive. Never destroyed: a probe
// held in a static goes at exit, after this list would have.
std::vector<ServerChangeProbe*>& live_change_probes()
{
    static auto* all = new std::vector<ServerChangeProbe*>;
    return *all;
}
int g_change_probes_paused = 0;

class ServerChangeProbe final : public ChangeProbe {
public:
    static constexpr int PROBE_WAIT_MS = 1000;
    static constexpr int PROBE_RETRY_MS = 3000;

    explicit ServerChangeProbe(QString conninfo)
        : conninfo_(std::move(conninfo))
    {
        live_change_probes().push_back(this);
    }
    ~ServerChangeProbe() override
    {
        auto& all = live_change_probes();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        drop();
    }

    // Closes the connection; the next version() outside a pause connects again.
    void drop()
    {
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
    }

    std::optional<qint64> version() override
    {
        if (g_change_probes_paused > 0) return std::nullopt;
        const auto now = std::chrono::steady_clock::now();
        if (!conn_) {
            if (now < retry_at_) return std::nullopt;
            if (!connect(now + std::chrono::milliseconds(PROBE_WAIT_MS))) return failed(now);
        }
        bool timed_out = false;
        PGresult* r = await_reply(conn_,
            PQsendQuery(conn_, "SELECT CAST(pg_snapshot_xmax(pg_current_snapshot()) AS text)"), PROBE_WAIT_MS,
            timed_out);
        if (!r || PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
            if (r) PQclear(r);
            return failed(now);
        }
        qint64 out = 0;
        const char* v = PQgetvalue(r, 0, 0);
        std::from_chars(v, v + std::strlen(v), out);
        PQclear(r);
        reachable_ = true;
        return out;
    }

    bool reachable() const override { return reachable_; }

private:
    // A connection made without blocking for longer than until `deadline`.
    bool connect(std::chrono::steady_clock::time_point deadline)
    {
        const ConnectParams params(conninfo_);
        conn_ = PQconnectStartParams(params.keys, params.values, 1);
        if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) return false;
        PostgresPollingStatusType st = PGRES_POLLING_WRITING;
        while (st != PGRES_POLLING_OK) {
            if (st == PGRES_POLLING_FAILED) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd fd { PQsocket(conn_), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0 };
            const int ready = left > 0 ? ::poll(&fd, 1, int(left)) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            st = PQconnectPoll(conn_);
        }
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        return true;
    }

    std::optional<qint64> failed(std::chrono::steady_clock::time_point now)
    {
        drop();
        reachable_ = false;
        retry_at_ = now + std::chrono::milliseconds(PROBE_RETRY_MS);
        return std::nullopt;
    }

    QString conninfo_;
    PGconn* conn_ = nullptr;
    bool reachable_ = true;
    std::chrono::steady_clock::time_point retry_at_ {};
};

} // namespace

std::shared_ptr<Connection> open_server_connection(const QString& conninfo)
{
    // The password comes only the ways libpq reads it (passfile=, PGPASSFILE, ~/.pgpass): never from
    // installation.ini, where it would stand in the clear.
    char* err = nullptr;
    const QByteArray info = conninfo.toUtf8();
    PQconninfoOption* options = PQconninfoParse(info.constData(), &err);
    if (!options) {
        const std::string why = err ? err : "out of memory";
        PQfreemem(err);
        throw DbError("installation.ini: [database] server= is not a valid connection string: " + why);
    }
    bool has_password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) has_password = true;
    PQconninfoFree(options);
    if (has_password)
        throw DbError("installation.ini: [database] server= must not hold a password; put it in a password "
                      "file (passfile= or PGPASSFILE) or in ~/.pgpass");
    return std::make_shared<ServerConnection>(conninfo);
}

QString server_tool_conninfo(const QString& conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    PQconninfoOption* options = PQconninfoParse(info.constData(), nullptr);
    if (!options) return conninfo; // the tool says what is wrong with it
    auto quoted = [](const char* value) {
        std::string out = "'";
        for (const char* c = value; *c; ++c) {
            if (*c == '\\' || *c == '\'') out += '\\';
            out += *c;
        }
        return out + "'";
    };
    std::string out;
    auto add = [&](const char* key, const char* value) {
        if (!out.empty()) out += ' ';
        out += key;
        out += '=';
        out += quoted(value);
    };
    for (const auto& [key, value] : CONNECTION_LIMITS) {
        bool set = false;
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, key) == 0 && o->val && *o->val) set = true;
        if (!set) add(key, value);
    }
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val) add(o->keyword, o->val);
    PQconninfoFree(options);
    return QString::fromStdString(out);
}

QString database_server_display()
{
    const QString server = database_server();
    if (server.isEmpty()) return QString();
    return server_display(server);
}

QString server_display(const QString& conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    PQconninfoOption* options = PQconninfoParse(info.constData(), nullptr);
    if (!options) return QStringLiteral("(unreadable connection string)");
    QString host, port, dbname, user;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        if (std::strcmp(o->keyword, "host") == 0) host = QString::fromUtf8(o->val);
        if (std::strcmp(o->keyword, "hostaddr") == 0 && host.isEmpty()) host = QString::fromUtf8(o->val);
        if (std::strcmp(o->keyword, "port") == 0) port = QString::fromUtf8(o->val);
        if (std::strcmp(o->keyword, "dbname") == 0) dbname = QString::fromUtf8(o->val);
        if (std::strcmp(o->keyword, "user") == 0) user = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    QString out(QLatin1Char('"'));
    if (!user.isEmpty()) out += user + QLatin1Char('@');
    out += host.isEmpty() ? QStringLiteral("localhost") : host;
    if (!port.isEmpty()) out += QLatin1Char(':') + port;
    if (!dbname.isEmpty()) out += QLatin1Char('/') + dbname;
    return out + QLatin1Char('"');
}

StartupLock::StartupLock()
{
    if (database_backend() != DatabaseBackend::Server) return;
    // A connection of its own, outside the pool: the lock goes when it closes, even if start-up fails.
    auto conn = open_server_connection(database_server());
    static_cast<ServerConnection&>(*conn).hold_session_lock("startup");
    conn_ = std::move(conn);
}

StartupLock::~StartupLock() = default;

ChangeProbesPaused::ChangeProbesPaused()
{
    ++g_change_probes_paused;
    for (ServerChangeProbe* probe : live_change_probes())
        probe->drop();
}

ChangeProbesPaused::~ChangeProbesPaused()
{
    --g_change_probes_paused;
}

std::unique_ptr<ChangeProbe> open_server_change_probe()
{
    return std::make_unique<ServerChangeProbe>(database_server());
}

void server_init_db(Session& s)
{
    // Two tills starting at once create the schema one after the other.
    s.write_lock("schema");
    const bool new_products
        = !s.scalar(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                                   "current_schema() AND table_name = 'products'"))
               .isValid();
    for (const TableDef& t : schema_tables())
        s.exec(server_create_table(t));
    for (const TableDef& t : server_only_tables())
        s.exec(t.create_sql);
    if (new_products) s.exec(QString::fromLatin1(PRODUCTS_BARCODE_INDEX));
    for (const char* index : schema_indexes())
        s.exec(QString::fromLatin1(index));
    for (const char* function : server_functions())
        s.exec(QString::fromLatin1(function));
    s.commit();
}

bool server_column_exists(Session& s, const char* table, const char* column)
{
    return s
        .scalar(
            QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                           "AND table_name = ? AND column_name = ?"),
            { QString::fromLatin1(table), QString::fromLatin1(column) })
        .isValid();
}

} // namespace pos
