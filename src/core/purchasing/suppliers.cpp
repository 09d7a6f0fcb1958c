/*
 * Reads and edits the supplier records. The lists share read_suppliers and differ only in their
 * filter and order; adding and updating both pass require_name before they open a session. Each
 * write commits its own session, and a write that matches no row throws instead of committing.
 */
#include "core/purchasing/suppliers.h"

#include "core/db/database.h"
#include "core/db/records.h"
#include "core/error.h"

namespace pos {

const QString SUPPLIER_GONE = QStringLiteral("the supplier no longer exists");

namespace {

// Expects whole supplier rows, hence SELECT * in the callers, and returns them in the order the
// SQL gives.
std::vector<Supplier> read_suppliers(const QString& sql)
{
    std::vector<Supplier> out;
    Session s = get_session();
    Query q = s.query(sql);
    while (q.next())
        out.push_back(supplier_from_row(q));
    return out;
}

void require_name(const SupplierData& data)
{
    // Trims for the test only: a name of spaces is refused, but a valid one is stored with its
    // outer spaces as given.
    if (data.name.trimmed().isEmpty())
        throw InputError(QStringLiteral("Missing Data"), QStringLiteral("Name is required."));
}

} // namespace

std::vector<Supplier> list_suppliers()
{
    return read_suppliers(QStringLiteral("SELECT * FROM suppliers ORDER BY name, id"));
}

std::vector<Supplier> list_active_suppliers_by_id()
{
    return read_suppliers(QStringLiteral("SELECT * FROM suppliers WHERE ")
        + QLatin1String(IS_ACTIVE_CONDITION) + QStringLiteral(" ORDER BY id"));
}

std::vector<Supplier> list_active_suppliers_by_name()
{
    return read_suppliers(QStringLiteral("SELECT * FROM suppliers WHERE ")
        + QLatin1String(IS_ACTIVE_CONDITION) + QStringLiteral(" ORDER BY name, id"));
}

std::optional<Supplier> load_supplier(qint64 id)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), { id });
    if (!q.next()) return std::nullopt;
    return supplier_from_row(q);
}

qint64 add_supplier(const SupplierData& data)
{
    require_name(data);
    Session s = get_session();
    const qint64 id = s.insert("suppliers",
        { { "name", data.name }, { "contact_person", opt(data.contact_person) }, { "phone", opt(data.phone) },
            { "email", opt(data.email) }, { "address", opt(data.address) },
            { "is_active", data.is_active } });
    s.commit();
    return id;
}

void update_supplier(qint64 id, const SupplierData& data)
{
    require_name(data);
    Session s = get_session();
    // Overwrites all the listed columns, so the caller must pass the complete record, not just
    // what changed. This includes is_active, so an update can also bring back a deactivated
    // supplier.
    const int changed = s.update("suppliers", id,
        { { "name", data.name }, { "contact_person", opt(data.contact_person) }, { "phone", opt(data.phone) },
            { "email", opt(data.email) }, { "address", opt(data.address) },
            { "is_active", data.is_active } });
    if (changed == 0) throw Error(SUPPLIER_GONE);
    s.commit();
}

void deactivate_supplier(qint64 id)
{
    // The row stays and only its flag changes, so existing orders and returns still find the
    // supplier's name, while the active lists leave it out.
    Session s = get_session();
    if (s.update("suppliers", id, { { "is_active", false } }) == 0) throw Error(SUPPLIER_GONE);
    s.commit();
}

} // namespace pos
