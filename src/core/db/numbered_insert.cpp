/*
 * Tries an insert under a number formed from a time, moving that time forward after each clash
 * until the insert succeeds or the retries run out.
 */
#include "core/db/numbered_insert.h"

#include "core/app/clock.h"

namespace pos {

qint64 insert_numbered(Session& s, const char* table, const char* column, const QDateTime& moment_utc,
    const std::function<QString(const QDateTime& local_time)>& form,
    const std::function<qint64(const QString& number)>& insert, QString* number)
{
    // The whole message is compared, so a clash on another column or table is not retried.
    const QString clash
        = QStringLiteral("UNIQUE constraint failed: %1.%2").arg(QLatin1String(table), QLatin1String(column));
    QDateTime moment = moment_utc;
    for (int attempt = 0;; ++attempt) {
        const QString candidate = form(moment.toLocalTime());
        Session::Savepoint sp = s.savepoint();
        try {
            const qint64 id = insert(candidate);
            sp.release();
            if (number) *number = candidate;
            return id;
        } catch (const DbError& e) {
            // Attempts count from 0, so with 5 retries the sixth refusal is thrown.
            if (attempt >= NUMBER_RETRIES || e.message() != clash) throw;
        }
        // The savepoint rolls back the refused insert when it goes out of scope here.
        const QDateTime next = moment.addSecs(1);
        // Refused for 10:00:05 with the clock still there, the next try uses 10:00:06; with the
        // clock at 10:00:09 it uses that.
        const QDateTime now = Clock::now_utc();
        moment = now > next ? now : next;
    }
}

} // namespace pos
