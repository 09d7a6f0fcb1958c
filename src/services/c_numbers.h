#pragma once

#include <clocale>
#include <locale.h>

namespace pos {

// libxlsxwriter writes numbers (cell values, column widths, chart data) with printf, which follows the
// C library's locale: under de_DE it would write "1,5" and the workbook could not be opened. While one
// of these lives, this thread formats numbers as the "C" locale does; everything else (messages) keeps
// the process's locale. Lives as long as the workbook that is written, constant-memory rows included.
class ScopedCNumbers {
public:
    ScopedCNumbers();
    ~ScopedCNumbers();
    ScopedCNumbers(const ScopedCNumbers&) = delete;
    ScopedCNumbers& operator=(const ScopedCNumbers&) = delete;

private:
    locale_t numbers_ = nullptr;
    locale_t previous_ = nullptr;
};

} // namespace pos
