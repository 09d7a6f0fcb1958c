#pragma once

#include <QString>
#include <vector>

namespace pos {

// Stored status words of a purchase order. "draft" is only the column's default; nothing writes it.
inline const QString PO_DRAFT = QStringLiteral("draft");
inline const QString PO_ORDERED = QStringLiteral("ordered");
inline const QString PO_PARTIALLY_RECEIVED = QStringLiteral("partially_received");
inline const QString PO_RECEIVED = QStringLiteral("received");
inline const QString PO_CANCELLED = QStringLiteral("cancelled");

enum class PoEvent { Create, Receive, Cancel };

// What a line has ordered and received, counted after the receipt being applied.
struct PoLineProgress {
    double qty_ordered = 0.0;
    double qty_received = 0.0;
};

struct PoStep {
    bool allowed = false;
    QString status; // the status to store when allowed
    QString refusal; // the sentence shown when refused
};

// The state machine of a purchase order. `from` is the stored status (ignored for Create). For Receive,
// `lines` are every line of the order with the quantities just received added: all lines complete (a
// line that received at least what it ordered, a 0-quantity line included) gives "received", otherwise
// "partially_received" once anything was received. Receiving a received or cancelled order and cancelling
// one that has received stock are refused with the sentence to show.
PoStep po_step(const QString& from, PoEvent event, const std::vector<PoLineProgress>& lines = {});

} // namespace pos
