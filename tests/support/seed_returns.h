#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace pos::test {

// A paid sale as test::add_sale writes it, then given its customer name and UTC time stamp (stored form).
qint64 add_sale_at(const QString& invoice_no, const std::vector<std::pair<qint64, double>>& lines,
    std::optional<qint64> cashier_id, const QVariant& customer_name, const QString& created_at);

// The ids of a sale's lines in stored order.
std::vector<qint64> sale_line_ids(qint64 sale_id);

// A return row written directly (older rows may name a product but no line).
qint64 add_return_row(qint64 sale_id, const QVariant& sale_item_id, qint64 product_id, double qty);

// Runs one statement in its own committed session.
void run_sql(const QString& sql, const QVariantList& binds = {});
QVariant sql_value(const QString& sql, const QVariantList& binds = {});

} // namespace pos::test
