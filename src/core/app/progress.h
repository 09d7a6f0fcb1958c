#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace pos {

// Long work (backups, restores, imports, exports) reports how far it is between its steps: done of
// total units (bytes, rows, pages; total 0 when unknown) and what it is doing. The screen shows it in a
// progress dialog and keeps painting. An empty function reports nowhere.
using ProgressFn = std::function<void(qint64 done, qint64 total, const QString& what)>;

// Thrown from a progress function when the user cancelled the work: the work stops where it is and
// leaves nothing half-written behind (its file targets are dropped as they unwind).
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

inline void report(const ProgressFn& fn, qint64 done, qint64 total, const QString& what = {})
{
    if (fn) fn(done, total, what);
}

} // namespace pos
