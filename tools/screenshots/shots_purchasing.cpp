// Suppliers, purchase orders and purchase returns with their dialogs.
#include "demo_purchasing.h"
#include "registry.h"

#include "core/inventory/product_query.h"
#include "core/purchasing/suppliers.h"
#include "ui/purchasing/add_po_item_dialog.h"
#include "ui/purchasing/create_po_dialog.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/purchase_return_dialog.h"
#include "ui/purchasing/purchase_returns_window.h"
#include "ui/purchasing/receive_po_dialog.h"
#include "ui/purchasing/supplier_dialog.h"
#include "ui/purchasing/suppliers_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTableView>

using namespace pos;

namespace {

// Screens that need suppliers, orders or returns call seed_demo_purchasing in their build
// function, before the window or dialog is constructed. Its result also supplies the ids of
// particular demo records, so no id is written out here.
const shots::Registration purchasing_shots {
    { QStringLiteral("suppliers_window"), { 1100, 650 },
        [](const shots::DemoData& demo) -> QWidget* {
            // Called for the rows alone; the ids it returns are not needed for this shot.
            shots::seed_demo_purchasing(demo);
            return new ui::SuppliersWindow(demo.admin);
        },
        [](QWidget* w, const shots::DemoData&) {
            static_cast<ui::SuppliersWindow*>(w)->table()->selectRow(2);
        } },
    { QStringLiteral("supplier_dialog_edit"), { 420, 300 },
        [](const shots::DemoData& demo) -> QWidget* {
            const auto& seeded = shots::seed_demo_purchasing(demo);
            // The dialog receives a loaded supplier here, while the add shot below passes none and
            // so opens the same class for a new one.
            return new ui::SupplierDialog(nullptr, load_supplier(seeded.metro_supplier_id));
        } },
    { QStringLiteral("supplier_dialog_add"), { 420, 300 },
        [](const shots::DemoData&) -> QWidget* { return new ui::SupplierDialog(nullptr); } },
    { QStringLiteral("purchase_orders_window"), { 1100, 650 },
        [](const shots::DemoData& demo) -> QWidget* {
            shots::seed_demo_purchasing(demo);
            return new ui::PurchaseOrdersWindow(demo.admin);
        },
        [](QWidget* w, const shots::DemoData& demo) {
            // The order is chosen by id, not by row number, so the shot does not depend on how the
            // list is sorted. This function gets only the widget and the demo data, so it asks the
            // seeding function for the id again.
            static_cast<ui::PurchaseOrdersWindow*>(w)->select_po(
                shots::seed_demo_purchasing(demo).partial_po_id);
        } },
    { QStringLiteral("create_po_dialog"), { 600, 450 },
        [](const shots::DemoData& demo) -> QWidget* {
            shots::seed_demo_purchasing(demo);
            auto* d = new ui::CreatePODialog(nullptr, demo.admin);
            // Index 1 is the second entry of the box, so the suppliers have to be seeded before
            // the dialog is built.
            d->supplier_box()->setCurrentIndex(1);
            d->notes_edit()->setText(QStringLiteral("Weekend delivery"));
            Session s = get_session();
            // Asks for active products sorted by name, so the lines of the order follow from the
            // catalogue and not from fixed ids.
            const auto products
                = query_product_list(s, { .active_only = true }, ProductListSort::Name, std::nullopt, 3);
            // The query is finished, and the loop below works only on the products already
            // fetched.
            s.close();
            // Stops at three lines or at the end of a shorter list, so an empty catalogue adds
            // none. The quantities grow with the index: 12, 24 and 36.
            for (size_t i = 0; i < 3 && i < products.size(); ++i)
                d->append_line(
                    { products[i].id, products[i].name, 12.0 * double(i + 1), products[i].cost_price });
            return d;
        } },
    { QStringLiteral("add_po_item_dialog"), { 460, 230 },
        [](const shots::DemoData&) -> QWidget* {
            auto* d = new ui::AddPOItemDialog(nullptr);
            // Picks the third entry of the product box; the quantity is set afterwards, on top of
            // that choice.
            d->product_box()->setCurrentIndex(2);
            d->qty_box()->setValue(24);
            return d;
        } },
    { QStringLiteral("receive_po_dialog"), { 600, 400 },
        [](const shots::DemoData& demo) -> QWidget* {
            // Uses the same partial order that the purchase orders shot selects.
            return new ui::ReceivePODialog(nullptr, shots::seed_demo_purchasing(demo).partial_po_id);
        } },
    { QStringLiteral("purchase_returns_window"), { 1100, 650 },
        [](const shots::DemoData& demo) -> QWidget* {
            shots::seed_demo_purchasing(demo);
            return new ui::PurchaseReturnsWindow(demo.admin);
        } },
    { QStringLiteral("purchase_return_dialog"), { 420, 320 },
        [](const shots::DemoData& demo) -> QWidget* {
            shots::seed_demo_purchasing(demo);
            auto* d = new ui::CreatePurchaseReturnDialog(nullptr);
            // Quantity and reason are filled in but the dialog is not accepted here, so this step
            // records no return.
            d->qty_box()->setValue(3);
            d->reason_edit()->setText(QStringLiteral("Seal broken"));
            return d;
        } },
};

} // namespace
