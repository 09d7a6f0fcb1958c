// One of two tills that reach for the same record at the same moment. It reads what its screen would show
// (the product in the editor, the order in the receive dialog), prints "ready", waits for a line on its
// standard input, then saves and prints "won" or "refused {message}".
//
// Usage: two_tills_conflict <application folder> <server or empty> <till> edit <product id>
//        two_tills_conflict <application folder> <server or empty> <till> receive <po id> <quantity>
//        two_tills_conflict <application folder> <server or empty> <till> return <sale line id> <user id>
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/inventory/inventory.h"
#include "core/purchasing/purchase_orders.h"
#include "core/returns/sales_returns.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace pos;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(
            stderr, "usage: two_tills_conflict <folder> <server> <till> edit|receive|return <id> ...\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        set_database_server_for_tests(QString::fromLocal8Bit(argv[2]));
        const QString till = QString::fromLocal8Bit(argv[3]);
        const std::string mode = argv[4];
        const qint64 id = std::stoll(argv[5]);
        std::function<QString()> save;
        if (mode == "edit") {
            const std::optional<Product> loaded = load_product_for_edit(id);
            if (!loaded) throw Error(QStringLiteral("no such product"));
            save = [id, loaded, till] {
                ProductData fields = editable_fields(*loaded);
                // A name of its own each time: a save that changed nothing would not be a conflict.
                fields.name = QStringLiteral("Renamed by till %1 (%2)")
                                  .arg(till)
                                  .arg(QCoreApplication::applicationPid());
                std::vector<TierInput> tiers;
                for (const VolumePricingTier& t : loaded->volume_tiers)
                    tiers.push_back({ t.min_qty, t.unit_price });
                update_product(id, fields, tiers, &*loaded);
                return QString();
            };
        } else if (mode == "receive" && argc == 7) {
            const double qty = std::stod(argv[6]);
            const std::optional<PoForReceiving> po = load_po_for_receiving(id);
            if (!po) throw Error(QStringLiteral("no such order"));
            std::vector<ReceiveQuantity> quantities;
            for (const ReceiveLine& line : po->lines)
                quantities.push_back({ line.item.id, qty, line.item.qty_received });
            save = [id, quantities] {
                try {
                    receive_purchase_order(id, quantities);
                } catch (const PoRefusedError& e) {
                    return e.message();
                }
                return QString();
            };
        } else if (mode == "return" && argc == 7) {
            const ReturnRequest request { .sale_item_id = id, .qty = 1.0, .user_id = std::stoll(argv[6]) };
            save = [request] {
                const ReturnResult r = record_return(request);
                if (r.outcome == ReturnOutcome::AlreadyReturned) return QStringLiteral("already returned");
                if (r.outcome == ReturnOutcome::QuantityChanged) return QStringLiteral("quantity changed");
                return QString();
            };
        } else {
            std::fprintf(stderr, "two_tills_conflict: unknown mode %s\n", argv[4]);
            return 2;
        }
        say(QStringLiteral("ready"));
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) return 3;
        QString refusal;
        try {
            refusal = save();
        } catch (const InputError& e) {
            refusal = e.title() + QStringLiteral(": ") + e.message();
        }
        say(refusal.isEmpty() ? QStringLiteral("won") : QStringLiteral("refused ") + refusal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "two_tills_conflict: %s\n", e.what());
        return 1;
    }
    return 0;
}
