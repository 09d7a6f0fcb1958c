#pragma once

// The statements of the takings figures, shared with the benchmarks that time them bare. Change is not
// stored: it is what a sale's tenders came to beyond its total, and it leaves the drawer in cash whatever
// the tender. Each sale's tenders are summed first, so a sale paid in several parts counts once; the
// sales are grouped by the filtered column first, so the database walks that column's index in its own
// order instead of scanning the table in id order.
namespace pos::takings_sql {

#define POS_TAKINGS_PER_SALE(WHERE, KEY)                                                                     \
    "SELECT COUNT(*), COALESCE(SUM(t.subtotal), 0), COALESCE(SUM(t.discount), 0), COALESCE(SUM(t.tax), 0), " \
    "COALESCE(SUM(t.grand), 0), COALESCE(SUM(t.cash), 0), COALESCE(SUM(t.card), 0), "                        \
    "COALESCE(SUM(t.other), 0), "                                                                            \
    "COALESCE(SUM(CASE WHEN t.paid > t.grand THEN t.paid - t.grand ELSE 0 END), 0) FROM ("                   \
    "SELECT s.id AS id, s.subtotal AS subtotal, s.discount_total AS discount, s.tax_total AS tax, "          \
    "s.grand_total AS grand, "                                                                               \
    "COALESCE(SUM(CASE WHEN p.method = 'cash' THEN p.amount ELSE 0 END), 0) AS cash, "                       \
    "COALESCE(SUM(CASE WHEN p.method = 'card' THEN p.amount ELSE 0 END), 0) AS card, "                       \
    "COALESCE(SUM(CASE WHEN p.method = 'cash' OR p.method = 'card' THEN 0 ELSE p.amount END), 0) AS other, " \
    "COALESCE(SUM(p.amount), 0) AS paid "                                                                    \
    "FROM sales s LEFT JOIN payments p ON p.sale_id = s.id "                                                 \
    "WHERE " WHERE " AND s.payment_status = 'paid' "                                                         \
    "GROUP BY " KEY ", s.id, s.subtotal, s.discount_total, s.tax_total, s.grand_total) t"

// One shift's sales (the shift id): count, subtotal, discount, tax, grand total, cash, card, other,
// change given.
inline constexpr const char* SHIFT_SALES = POS_TAKINGS_PER_SALE("s.shift_id = ?", "s.shift_id");

// The same over one stretch of time (the two bounds, inclusive): one day of Takings by Tender.
inline constexpr const char* DAY_SALES
    = POS_TAKINGS_PER_SALE("s.created_at >= ? AND s.created_at <= ?", "s.created_at");

#undef POS_TAKINGS_PER_SALE

// Refunds recorded in a stretch of time (the bounds): count of returns with a refund, and their sum.
inline constexpr const char* DAY_REFUNDS
    = "SELECT COUNT(r.refund_amount), COALESCE(SUM(r.refund_amount), 0) FROM returns r "
      "WHERE r.created_at >= ? AND r.created_at <= ?";

// Refunds paid from one shift's drawer (the shift id).
inline constexpr const char* SHIFT_REFUNDS
    = "SELECT COUNT(r.refund_amount), COALESCE(SUM(r.refund_amount), 0) FROM returns r WHERE r.shift_id = ?";

} // namespace pos::takings_sql
