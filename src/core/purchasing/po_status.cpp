/*
 * Decides the next status of a purchase order from its stored status, an event and its lines'
 * progress. It touches no database, so the caller stores the result.
 */
#include "core/purchasing/po_status.h"

#include "core/app/quantities.h"

namespace pos {

PoStep po_step(const QString& from, PoEvent event, const std::vector<PoLineProgress>& lines)
{
    switch (event) {
    case PoEvent::Create:
        return { true, PO_ORDERED, {} };
    case PoEvent::Receive: {
        if (from == PO_RECEIVED || from == PO_CANCELLED)
            return { false, from, QStringLiteral("This PO is already %1.").arg(from) };
        bool complete = true;
        bool any = false;
        for (const PoLineProgress& line : lines) {
            if (!qty_reached(line.qty_received, line.qty_ordered)) complete = false;
            if (line.qty_received > 0) any = true;
        }
        // With no lines, complete is still true here. Two lines of 10 and 5 that received 10 and 0
        // give partially_received.
        if (complete) return { true, PO_RECEIVED, {} };
        return { true, any ? PO_PARTIALLY_RECEIVED : from, {} };
    }
    case PoEvent::Cancel:
        if (from == PO_RECEIVED || from == PO_PARTIALLY_RECEIVED)
            return { false, from,
                QStringLiteral("This PO already has received stock and cannot be cancelled.") };
        return { true, PO_CANCELLED, {} };
    }
    return {};
}

} // namespace pos
