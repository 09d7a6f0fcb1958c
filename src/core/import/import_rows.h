#pragma once

#include "core/error.h"
#include "core/import/cell_value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pos {

class Session;

// A failure of an import with a message of its own ("Missing required column(s): ...", "Import failed
// while saving: ..."); anything else that stops an import is unexpected.
class ImportError : public Error {
public:
    using Error::Error;
};

struct ImportResult {
    int created = 0;
    int updated = 0;
    QStringList errors; // "Row {row}: ..." in sheet order
    // Rows imported with part of their input left aside ("Row {row}: opening stock ignored for an
    // existing product"), in sheet order.
    QStringList notices;
};

extern const QStringList PRODUCT_HEADERS;
extern const QStringList SUPPLIER_HEADERS;

// Header text of row 1, trimmed and lower-cased -> 1-based column; the rightmost of equal headers wins.
using HeaderMap = QHash<QString, int>;
HeaderMap _header_index_map(const SheetRow& header_row);

// The cell under the header `key` (lower case), or an empty cell when there is no such column.
const CellValue& _get_cell(const SheetRow& row, const HeaderMap& headers, const QString& key);
// A number from a cell: numbers as they are, true/false as 1/0, texts that read as a decimal number;
// `default_value` for empty cells and any other text (the importers refuse a row with such a text first).
double _parse_float(const CellValue& cell, double default_value = 0.0);
// Yes/No from a cell: "yes", "y", "true", "1" (any case) are true, any other text false; blank gives
// `default_value`.
bool _parse_bool(const CellValue& cell, bool default_value = true);
// The cell's text trimmed; std::nullopt when it is blank or the number 0 (an empty SKU, name or lookup).
std::optional<QString> _key_text(const CellValue& cell);

// The rows of one product import inside the caller's session (nothing is committed here). Construction
// checks the header map (throws ImportError "Missing required column(s): ...") and loads the categories,
// suppliers and units by lower-cased name. A uniqueness refusal or a failure of the database itself
// (locked, I/O error, disk full, read-only, corrupt) on any row throws ImportError "Import failed while
// saving: {error}"; other failures of a row are recorded as "Row {row}: {error}" and undone for that row
// alone. A text that is no number in a number column ("Row {row}: {column} '{text}' is not a number") or
// a cell longer than 32,767 characters refuses its row before anything of it is written.
class ProductRowImporter {
public:
    ProductRowImporter(Session& session, const HeaderMap& headers);
    ~ProductRowImporter();
    void add_row(const SheetRow& row);
    const ImportResult& result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The same for suppliers, matched by lower-cased name ("Missing required column: Name").
class SupplierRowImporter {
public:
    SupplierRowImporter(Session& session, const HeaderMap& headers);
    ~SupplierRowImporter();
    void add_row(const SheetRow& row);
    const ImportResult& result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The description of a failed commit or row write, turned into the import's own failure.
[[noreturn]] void throw_save_failure(const QString& error);

} // namespace pos
