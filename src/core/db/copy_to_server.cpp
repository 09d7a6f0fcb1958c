/*
 * Fills an empty PostgreSQL database from a SQLite file and its picture folder. SqliteSource reads
 * the file in a single read transaction, while a Session carries the server side. copy_to_server
 * first rejects a bad connection string, a missing file and a server that already holds rows, then
 * creates the tables, copies rows and pictures, and compares counts and sums. The copied data is
 * committed only after those comparisons, so the order of the steps matters: an exception on the
 * way leaves the server without a single copied row.
 */
#include "core/db/copy_to_server.h"

#include "core/db/connection.h"
#include "core/db/datetime.h"
#include "core/db/picture_table.h"
#include "core/db/schema.h"
#include "core/db/server_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

namespace pos {

// The result is the same Session type the SQLite code uses, so query(), exec() and scalar() read
// alike on both sides.
Session open_server_session(const QString& conninfo)
{
    return Session(open_server_connection(conninfo));
}

namespace {

// A read-only handle on the file: nothing of it changes, not even a journal.
class SqliteSource {
public:
    explicit SqliteSource(const QString& path)
    {
        // False for a folder as well as for a missing path, so both get this message with the path
        // in it.
        if (!QFileInfo(path).isFile())
            throw DbError(QStringLiteral("there is no database to copy at %1").arg(path));
        const QByteArray p = path.toUtf8();
        if (sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // A failed open can still hand back a handle that carries the error text, and it has
            // to be closed. The text is therefore copied first. The destructor does not run when a
            // constructor throws, so the closing happens here.
            const QString why = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw DbError(QStringLiteral("cannot open %1: %2").arg(path, why));
        }
        // A plain BEGIN is deferred in SQLite: the snapshot is fixed by the first read after it
        // and then lasts until the destructor's ROLLBACK.
        run("BEGIN"); // one consistent snapshot for the copy and the check
    }
    ~SqliteSource()
    {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    SqliteSource(const SqliteSource&) = delete;
    SqliteSource& operator=(const SqliteSource&) = delete;

    // The caller owns the statement and must finalize it.
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray s = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, s.constData(), -1, &st, nullptr) != SQLITE_OK) fail();
        return st;
    }
    // True for a row, false at the end of the rows. Any other result throws through fail(), which
    // does not return, so no return is needed after it.
    bool step(sqlite3_stmt* st)
    {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail();
    }
    [[noreturn]] void fail() { throw DbError(std::string("pos.db: ") + sqlite3_errmsg(db_)); }
    void run(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }

    // The table's columns in pos.db, empty when the file has no such table (an older database).
    QStringList columns(const char* table)
    {
        QStringList out;
        sqlite3_stmt* st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        // SQLITE_STATIC makes no copy of the name, so it must stay valid until the statement is
        // finalized below.
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        while (step(st))
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }

    // First column of the first row; an invalid QVariant when there is no row or the value is
    // NULL.
    QVariant scalar(const QString& sql)
    {
        sqlite3_stmt* st = prepare(sql);
        QVariant v;
        if (step(st)) v = value(st, 0);
        sqlite3_finalize(st);
        return v;
    }

    static QVariant value(sqlite3_stmt* st, int i)
    {
        // SQLite types each value, not the column, so the same column can give a number in one row
        // and text in the next. NULL becomes an invalid QVariant.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(
                static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
        default:
            return QVariant();
        }
    }

private:
    sqlite3* db_ = nullptr;
};

// The type steers two decisions in copy_to_server: "smallint" values go through as_flag(), and
// "double precision" columns have their sums compared.
struct TargetColumn {
    QString name;
    QString type; // the server's data_type
};

// The order returned here is the order of the column list, the placeholders and the bound values
// of each INSERT.
std::vector<TargetColumn> target_columns(Session& s, const char* table)
{
    std::vector<TargetColumn> out;
    Query q = s.query(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns"
                                     " WHERE table_schema = current_schema() AND table_name = ?"
                                     " ORDER BY ordinal_position"),
        { QString::fromLatin1(table) });
    while (q.next())
        out.push_back({ q.value(0).toString(), q.value(1).toString() });
    return out;
}

bool target_has_table(Session& s, const char* table)
{
    return s
        .scalar(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                               "current_schema() AND table_name = ?"),
            { QString::fromLatin1(table) })
        .isValid();
}

// A flag stored as text in pos.db ("true", " 1 ") counts as the program's active test reads it.
QVariant as_flag(const QVariant& v)
{
    // Numbers and NULL pass unchanged. Text always ends as 0 or 1: " TRUE " gives 1, "yes" and the
    // empty text give 0.
    if (v.typeId() != QMetaType::QString) return v;
    const QString t = v.toString().trimmed().toLower();
    return QVariant(qlonglong(t == QLatin1String("1") || t == QLatin1String("true") ? 1 : 0));
}

bool same_sum(double a, double b)
{
    // The two databases may add the rows in a different order, which changes the last bits of a
    // floating-point sum. The tolerance grows with the larger sum: at 2,000,000 it is 0.002, and
    // for sums below 1 it stays at 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}

// The C locale keeps the figures in messages the same whatever the PC's regional settings.
QString number(qint64 n)
{
    return QLocale::c().toString(n);
}

// Counts only what was written to the server; the check compares both totals with the pictures
// table.
struct CopiedPictures {
    qint64 count = 0;
    qint64 bytes = 0;
};

// The pictures folder beside pos.db goes into the server's pictures table, each file under its own name
// and with its modification time as its time stamp: the copying PC's folder then already holds current
// copies. Only files directly in the folder can be a product's picture; names that could not stand as a
// file of a till's cache and files over the size limit are left out, each said on the progress.
CopiedPictures copy_pictures(
    Session& s, const QString& folder, const std::function<void(const QString&)>& say)
{
    CopiedPictures copied;
    // A shop without the folder is no error: the totals stay zero and the check then expects an
    // empty pictures table.
    if (!QFileInfo(folder).isDir()) return copied;
    // Hidden and system files are listed too, so they are either copied or reported as left out
    // instead of being missed silently.
    const QFileInfoList files
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    say(QStringLiteral("product_images: copying %1 pictures").arg(number(files.size())));
    for (const QFileInfo& fi : files) {
        const QString name = fi.fileName();
        if (!is_safe_picture_name(name)) {
            say(QStringLiteral("product_images: %1 left out: not a picture name").arg(name));
            continue;
        }
        if (fi.size() > MAX_STORED_PICTURE_BYTES) {
            say(QStringLiteral("product_images: %1 left out: larger than %2 MB")
                    .arg(name, number(MAX_STORED_PICTURE_BYTES >> 20)));
            continue;
        }
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(
                QStringLiteral("%1 could not be read: %2").arg(fi.absoluteFilePath(), f.errorString()));
        const QByteArray data = f.readAll();
        // readAll() returns whatever it got before an error, so without this test a truncated
        // picture would be stored.
        if (f.error() != QFileDevice::NoError)
            throw DbError(
                QStringLiteral("%1 could not be read: %2").arg(fi.absoluteFilePath(), f.errorString()));
        write_picture(s, name, data, to_db_datetime(fi.lastModified().toUTC()));
        ++copied.count;
        // Adds the bytes actually read, not the size in the listing, because the check compares
        // this with the length of the stored data.
        copied.bytes += data.size();
        // Said after every 500th picture but not after the last: 1000 copied files give one line,
        // at 500.
        if (copied.count % 500 == 0 && copied.count < files.size())
            say(QStringLiteral("product_images: %1 of %2 pictures")
                    .arg(number(copied.count), number(files.size())));
    }
    return copied;
}

} // namespace

CopyToServerResult copy_to_server(const QString& sqlite_path, const QString& conninfo,
    const std::function<void(const QString& line)>& progress)
{
    auto say = [&](const QString& line) {
        // Calling an empty std::function throws, so a caller that passes no progress is simply not
        // told.
        if (progress) progress(line);
    };
    {
        const QByteArray info = conninfo.toUtf8();
        char* err = nullptr;
        // libpq's own parser splits the string, so a password is found in the keyword form and in
        // the URI form alike.
        PQconninfoOption* options = PQconninfoParse(info.constData(), &err);
        if (!options) {
            const std::string why = err ? err : "out of memory";
            PQfreemem(err);
            throw DbError("not a valid connection string: " + why);
        }
        bool has_password = false;
        // The array ends with an entry whose keyword is null. Options that were not given have a
        // null value, and an empty password counts as none.
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) has_password = true;
        // Freed before the throw below, so both outcomes release the array.
        PQconninfoFree(options);
        if (has_password)
            throw DbError("the connection string must not hold a password; put it in a password file "
                          "(passfile= or PGPASSFILE) or in ~/.pgpass");
    }
    const QString where = server_display(conninfo);
    // Opened before the server connection, so an unreadable file ends the copy before the server
    // is contacted.
    SqliteSource source(sqlite_path);
    say(QStringLiteral("Copying %1 to the server %2").arg(sqlite_path, where));
    Session s = open_server_session(conninfo);

    // One row is enough to refuse, hence LIMIT 1. A missing table counts as empty, since
    // server_init_db() runs later.
    for (const TableDef& t : schema_tables())
        if (target_has_table(s, t.name)
            && s.scalar(QStringLiteral("SELECT 1 FROM ") + QLatin1String(t.name) + QStringLiteral(" LIMIT 1"))
                   .isValid())
            throw DbError(QStringLiteral("the server database %1 is not empty (table %2 holds rows); copy "
                                         "only into an empty database")
                              .arg(where, QLatin1String(t.name)));
    // These tables are not in the first loop, yet a row in one of them also means the database is
    // in use.
    for (const TableDef& t : server_only_tables())
        if (target_has_table(s, t.name)
            && s.scalar(QStringLiteral("SELECT 1 FROM ") + QLatin1String(t.name) + QStringLiteral(" LIMIT 1"))
                   .isValid())
            throw DbError(QStringLiteral("the server database %1 is not empty (table %2 holds rows); copy "
                                         "only into an empty database")
                              .arg(where, QLatin1String(t.name)));
    // The probes only read, so nothing is lost here, and server_init_db() does not start inside
    // their transaction.
    s.rollback();
    // The tables, indexes and functions of the program (committed on their own: they hold nothing).
    server_init_db(s);

    CopyToServerResult result;
    s.write_lock("startup");
    for (const TableDef& t : schema_tables()) {
        // These names decide for each server column whether it is read from pos.db or filled with
        // a default.
        const QStringList have = source.columns(t.name);
        if (have.isEmpty()) {
            say(QStringLiteral("%1: not in this database, left empty").arg(QLatin1String(t.name)));
            continue;
        }
        const std::vector<TargetColumn> cols = target_columns(s, t.name);
        // The server's columns that pos.db has are copied; one it lacks (an older file) gets its default.
        QString insert = QStringLiteral("INSERT INTO ") + QLatin1String(t.name) + QStringLiteral(" (");
        // Both statements grow in one pass. With server columns id, name, active and a pos.db
        // lacking active, the INSERT names all three with three marks, the SELECT reads
        // "id","name", and fixed holds nothing, nothing, default.
        QString select = QStringLiteral("SELECT ");
        QString marks;
        bool first_read = true;
        std::vector<std::optional<QVariant>> fixed; // per column: its default, or nothing when copied
        for (size_t i = 0; i < cols.size(); ++i) {
            const TargetColumn& c = cols[i];
            if (i) {
                insert += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            insert += c.name;
            marks += QLatin1Char('?');
            if (have.contains(c.name)) {
                // The comma cannot depend on i as above: when the first server column is missing
                // in pos.db, the SELECT list would begin with a comma.
                if (!first_read) select += QLatin1Char(',');
                first_read = false;
                select += QLatin1Char('"') + c.name + QLatin1Char('"');
                fixed.emplace_back();
            } else {
                const ColumnDefault* d = column_default(t.name, c.name.toLatin1().constData());
                // An optional that holds a null QVariant still counts as fixed: a column without a
                // listed default is bound as NULL and not read from the row.
                fixed.emplace_back(d ? d->value : QVariant());
            }
        }
        insert += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
        // The fixed order gives the row number in an error message a meaning: it counts rows by
        // rowid.
        select += QStringLiteral(" FROM ") + QLatin1String(t.name) + QStringLiteral(" ORDER BY rowid");

        const qint64 total
            = source.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t.name)).toLongLong();
        say(QStringLiteral("%1: copying %2 rows").arg(QLatin1String(t.name), number(total)));
        sqlite3_stmt* st = source.prepare(select);
        qint64 copied = 0;
        QVariantList binds;
        while (source.step(st)) {
            binds.clear();
            // Position in the SELECT, which moves only for copied columns. If the second of three
            // columns is fixed, the first and third are read from positions 0 and 1.
            int from = 0;
            for (size_t i = 0; i < cols.size(); ++i) {
                if (fixed[i]) {
                    binds << *fixed[i];
                    continue;
                }
                const QVariant v = SqliteSource::value(st, from++);
                // Only smallint columns are normalized as flags; text elsewhere is passed on as it
                // is.
                binds << (cols[i].type == QLatin1String("smallint") ? as_flag(v) : v);
            }
            try {
                s.exec(insert, binds);
            } catch (const DbError& e) {
                sqlite3_finalize(st);
                // copied counts the finished rows, so the failing one is copied + 1. The exception
                // ends the whole copy, as PostgreSQL accepts no further statements in a
                // transaction after an error.
                throw DbError(QStringLiteral("%1, row %2: %3")
                                  .arg(QLatin1String(t.name), number(copied + 1), e.message()));
            }
            if (++copied % 5000 == 0 && copied < total)
                say(QStringLiteral("%1: %2 of %3 rows")
                        .arg(QLatin1String(t.name), number(copied), number(total)));
        }
        sqlite3_finalize(st);
        if (copied) ++result.tables;
        result.rows += copied;
        // New rows on the server continue after the copied ids.
        const bool has_id = std::any_of(
            cols.begin(), cols.end(), [](const TargetColumn& c) { return c.name == QLatin1String("id"); });
        // Inserting explicit ids does not advance the sequence, so new rows would start at low ids
        // and collide with copied ones. With a highest id of 812, the next row gets 813. A table
        // without copied rows has no MAX(id) and is skipped.
        if (has_id && copied)
            s.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), (SELECT MAX(id) FROM ")
                    + QLatin1String(t.name) + QStringLiteral("))"),
                { QString::fromLatin1(t.name) });
    }

    // Uses the same Session as the rows, so the pictures are committed or dropped together with
    // them.
    const CopiedPictures pictures
        = copy_pictures(s, QFileInfo(sqlite_path).dir().filePath(QStringLiteral("product_images")), say);
    result.pictures = pictures.count;

    // The check, still inside the transaction: every table's rows and every money and quantity column's sum.
    say(QStringLiteral("Checking row counts and sums"));
    {
        // SUM over no rows is NULL; COALESCE makes it 0, matching the totals of a missing folder.
        // An aggregate without GROUP BY yields exactly one row, so next() needs no test.
        Query q = s.query(
            QStringLiteral("SELECT COUNT(*), COALESCE(SUM(octet_length(data)), 0) FROM product_images"));
        q.next();
        if (q.int64(0) != pictures.count || q.int64(1) != pictures.bytes)
            throw DbError(
                QStringLiteral("the copy of the pictures holds %1 pictures of %2 bytes, the folder %3 of %4; "
                               "nothing was copied")
                    .arg(number(q.int64(0)), number(q.int64(1)), number(pictures.count),
                        number(pictures.bytes)));
    }
    for (const TableDef& t : schema_tables()) {
        const QStringList have = source.columns(t.name);
        // Tables the copy left empty for lack of a source have nothing to compare.
        if (have.isEmpty()) continue;
        const QString table = QLatin1String(t.name);
        const qint64 here = source.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
        const qint64 there = s.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
        if (here != there)
            throw DbError(QStringLiteral("the copy of %1 holds %2 rows, pos.db %3; nothing was copied")
                              .arg(table, number(there), number(here)));
        for (const TargetColumn& c : target_columns(s, t.name)) {
            // A column missing in pos.db was filled with its default on the server, so there is no
            // source sum for it.
            if (c.type != QLatin1String("double precision") || !have.contains(c.name)) continue;
            const QString col = QLatin1Char('"') + c.name + QLatin1Char('"');
            // TOTAL gives 0.0 for an empty table or a column of NULLs, where SUM gives NULL; the
            // COALESCE on the server side gives the same zero.
            const double a
                = source.scalar(QStringLiteral("SELECT TOTAL(") + col + QStringLiteral(") FROM ") + table)
                      .toDouble();
            const double b = s.scalar(QStringLiteral("SELECT COALESCE(SUM(") + col
                                  + QStringLiteral("), 0) FROM ") + table)
                                 .toDouble();
            // 17 significant digits tell any two different doubles apart, so the message cannot
            // show two equal figures for sums that differ.
            if (!same_sum(a, b))
                throw DbError(QStringLiteral("the copy of %1.%2 sums to %3, pos.db to %4; nothing was copied")
                                  .arg(table, c.name, QLocale::c().toString(b, 'g', 17),
                                      QLocale::c().toString(a, 'g', 17)));
        }
    }
    // Must stay after the last comparison: the messages above promise that nothing was copied when
    // a check throws.
    s.commit();
    say(QStringLiteral("Done: %1 rows in %2 tables and %3 pictures copied to %4 and checked")
            .arg(number(result.rows), number(result.tables), number(result.pictures), where));
    return result;
}

} // namespace pos
