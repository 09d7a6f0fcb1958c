#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace pos {

struct TableDef {
    const char* name;
    QString create_sql; // CREATE TABLE IF NOT EXISTS ...
};

// The 25 tables of pos.db in creation order. Declared types, NOT NULL, UNIQUE and foreign keys are part of
// the file format that older databases share; there are no SQL DEFAULT clauses (defaults are applied by
// the program when it inserts).
const std::vector<TableDef>& schema_tables();

// The unique index on products.barcode. It is created only together with a new products table: an older
// database may hold several empty barcodes, which the index would refuse.
extern const char* const PRODUCTS_BARCODE_INDEX;

// Indexes that only speed up lookups (they change no table); created on every start-up.
const std::vector<const char*>& schema_indexes();
// Indexes on columns that the migration may add to an older table: created once the migration has run.
const std::vector<const char*>& migrated_column_indexes();

// A column's default: the value the program inserts when an insert gives none, and (for the columns the
// migration adds with a DEFAULT clause) the SQL literal of that clause.
struct ColumnDefault {
    const char* table;
    const char* column;
    QVariant value; // a null QVariant stands for "now, UTC"
};

// Every column default of pos.db, grouped by table. Inserts, the tables' declarations and the migration
// all read this one list.
const std::vector<ColumnDefault>& column_defaults();
// The default of one column, or nullptr when it has none.
const ColumnDefault* column_default(const char* table, const char* column);
// The SQL literal of a default value: 0.0, 0, 'dark'.
QString sql_default_literal(const ColumnDefault& d);

} // namespace pos
