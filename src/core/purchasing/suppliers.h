#pragma once

#include "core/db/records.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// What the supplier dialog hands back: texts trimmed, the four optional ones absent when empty.
struct SupplierData {
    QString name;
    std::optional<QString> contact_person;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    bool is_active = true;
};

// Every supplier, active and inactive, by name in the database's (case-sensitive) text order.
std::vector<Supplier> list_suppliers();
// The active suppliers in stored order (ascending id): the purchase order's supplier list.
std::vector<Supplier> list_active_suppliers_by_id();
// The active suppliers by name: the purchase return's supplier list.
std::vector<Supplier> list_active_suppliers_by_name();
std::optional<Supplier> load_supplier(qint64 id);

// Each writes in its own unit of work and commits. A name that another supplier has is accepted; an
// empty name is refused with Error("Name is required.") and nothing is stored.
qint64 add_supplier(const SupplierData& data);
// Overwrites all six fields. A supplier that no longer exists (removed by another till meanwhile) throws
// Error("the supplier no longer exists"); so does deactivating one.
void update_supplier(qint64 id, const SupplierData& data);
void deactivate_supplier(qint64 id);
extern const QString SUPPLIER_GONE;

} // namespace pos
