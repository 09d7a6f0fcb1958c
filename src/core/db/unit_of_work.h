#pragma once

#include "core/db/database.h"

#include <type_traits>
#include <utility>

namespace pos {

// How many times a unit of work is run again after the server gave it up for a conflict with another
// till (DbConflictError), before the conflict reaches the caller.
constexpr int CONFLICT_RETRIES = 1;

// Runs one unit of work: opens a session, calls work(session) and commits; returns what work returned.
// A conflict with another till (a deadlock or serialization failure on the server) rolls the whole
// transaction back; work then runs once more, from the start, in a new transaction, and a second conflict
// is thrown to the caller as DbConflictError. So work must be safe to run twice: it reads and writes only
// through the session and builds what it returns afresh; anything outside the database (a counter, a
// printout, a file) happens after this returns. To end without writing, work calls session.rollback() and
// returns; every other failure passes through at once and rolls back.
template <typename Work> auto run_unit_of_work(Work&& work) -> std::invoke_result_t<Work&, Session&>
{
    for (int attempt = 0;; ++attempt) {
        Session s = get_session();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&, Session&>>) {
                work(s);
                s.commit();
                return;
            } else {
                auto result = work(s);
                s.commit();
                return result;
            }
        } catch (const DbConflictError&) {
            if (attempt >= CONFLICT_RETRIES) throw;
        }
        // The session rolls back as it goes out of scope here; the next attempt starts afresh.
    }
}

} // namespace pos
