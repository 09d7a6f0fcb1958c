// libFuzzer target: whole workbook files through the workbook reader. Any outcome but a sheet read or an
// XlsxError (a crash, a leak, undefined behaviour, another exception, a hang) is a fault.
#include "services/xlsx_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pos::XlsxLimits limits;
    limits.max_part_bytes = 64 << 20; // keeps each run's memory small; the check is the same
    try {
        pos::XlsxReader reader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), limits);
        (void)reader.sheet_names();
        qsizetype chars = 0;
        reader.read_active_sheet([&](const pos::SheetRow& row) {
            for (const pos::SheetCell& c : row.cells)
                chars += c.value.to_text().size();
        });
        if (reader.last_row() < 0 || reader.last_column() < 0 || chars < 0) __builtin_trap();
    } catch (const pos::XlsxError&) {
    }
    return 0;
}
