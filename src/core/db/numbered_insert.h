#pragma once

#include "core/db/database.h"

#include <QDateTime>
#include <functional>

namespace pos {

// How many times a refused number is formed again before the refusal reaches the caller.
constexpr int NUMBER_RETRIES = 5;

// Inserts a row whose unique number is formed from a moment of the clock (invoice and PO numbers, to the
// second). When the database refuses the number as taken (the uniqueness of table.column: another till
// recorded in the same second), the number is formed again from the clock, at least one second past the
// refused one, and the insert tried again, at most NUMBER_RETRIES times. Everything stays in the caller's
// session: a savepoint around each try undoes only the refused insert (a failed statement would abort the
// whole transaction on the server). `insert` writes the row with the number it is given and returns its
// id; the number used goes to *number. Any other failure, or the last refusal, is thrown as it came.
qint64 insert_numbered(Session& s, const char* table, const char* column, const QDateTime& moment_utc,
    const std::function<QString(const QDateTime& local_time)>& form,
    const std::function<qint64(const QString& number)>& insert, QString* number);

} // namespace pos
