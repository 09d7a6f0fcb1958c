/*
 * Copies tables into plain texts, wraps such texts as a table again, and builds the lines that
 * head an export. Both get_table_data overloads read row by row into a TableData that stands
 * alone. text_table goes the other way but leaves the cells where they are, which lets the
 * text-only write_report_pdf reuse the ReportTable one.
 */
#include "services/report_export.h"

#include "core/app/clock.h"
#include "core/app/currency.h"

#include <QAbstractItemModel>
#include <QDate>
#include <algorithm>

namespace pos {

TableData get_table_data(const QAbstractItemModel& model)
{
    TableData data;
    const int columns = model.columnCount();
    // Counts top-level rows only; a model that fetches lazily gives just those loaded so far.
    const int rows = model.rowCount();
    for (int c = 0; c < columns; ++c)
        data.headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    data.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << model.data(model.index(r, c), Qt::DisplayRole).toString();
        data.rows.push_back(std::move(cells));
    }
    return data;
}

TableData get_table_data(const ReportTable& table)
{
    TableData data;
    data.headers = table.headers;
    const int columns = int(table.headers.size());
    // A negative count would turn into a huge size_t; clamped, it reserves nothing and the loop
    // adds no rows.
    data.rows.reserve(size_t(std::max(0, table.rows)));
    for (int r = 0; r < table.rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << (table.cell ? table.cell(r, c) : QString());
        data.rows.push_back(std::move(cells));
    }
    return data;
}

ReportTable text_table(const TableData& data)
{
    ReportTable t;
    t.headers = data.headers;
    t.rows = int(data.rows.size());
    // Short rows read as padded: with two cells, c = 2 gives an empty text. The row index is not
    // checked.
    t.cell = [&data](int r, int c) -> QString {
        const QStringList& row = data.rows[size_t(r)];
        return c < row.size() ? row.at(c) : QString();
    };
    t.id = [](int) -> qint64 { return 0; };
    return t;
}

QString report_period(const QDate& start, const QDate& end)
{
    // An invalid date formats as an empty text.
    return QStringLiteral("From %1 to %2")
        .arg(start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
}

QStringList report_heading(const QString& period)
{
    QStringList lines { get_store_name() };
    if (!period.isEmpty()) lines << period;
    lines << QStringLiteral("Exported: ") + Clock::now_local().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return lines;
}

} // namespace pos
