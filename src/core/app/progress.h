#pragma once

#include <QString>
#include <functional>

namespace pos {

// Long work (backups, restores, imports, exports) reports how far it is between its steps: done of
// total units (bytes, rows, pages; total 0 when unknown) and what it is doing. The screen shows it in a
// progress dialog and keeps painting. An empty function reports nowhere.
using ProgressFn = std::function<void(qint64 done, qint64 total, const QString& what)>;

inline void report(const ProgressFn& fn, qint64 done, qint64 total, const QString& what = {})
{
    if (fn) fn(done, total, what);
}

} // namespace pos
