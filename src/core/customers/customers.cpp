/*
 * Reads and changes customer records, each call opening its own session. The two lists share one
 * reader that differs only in its filter. Adding and updating check the name before a session is
 * opened, and each change is committed before the function returns. Update and deactivation
 * recognise a vanished customer by a change count of zero.
 */
#include "core/customers/customers.h"

#include "core/db/database.h"
#include "core/db/records.h"
#include "core/error.h"

namespace pos {

const QString CUSTOMER_GONE = QStringLiteral("the customer no longer exists");

namespace {

// Names may repeat, so the id breaks ties and keeps the order the same from call to call.
std::vector<Customer> read_customers(bool active_only)
{
    Session s = get_session();
    // Active as the record reader sees it (NULL, written by rows without the column, counts as active).
    Query q = s.query(active_only ? QStringLiteral("SELECT * FROM customers WHERE ")
                + QLatin1String(IS_ACTIVE_CONDITION) + QStringLiteral(" ORDER BY name, id")
                                  : QStringLiteral("SELECT * FROM customers ORDER BY name, id"));
    std::vector<Customer> out;
    while (q.next())
        out.push_back(customer_from_row(q));
    return out;
}

void require_name(const CustomerData& data)
{
    // Checked after trimming, so a name of blanks alone is refused too.
    if (data.name.trimmed().isEmpty())
        throw InputError(QStringLiteral("Missing Data"), QStringLiteral("Name is required."));
}

} // namespace

std::vector<Customer> list_customers()
{
    return read_customers(false);
}

std::vector<Customer> list_active_customers()
{
    return read_customers(true);
}

std::optional<Customer> load_customer(qint64 id)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM customers WHERE id = ?"), { id });
    // Inactive customers are found as well; an empty result means that no row has this id.
    if (!q.next()) return std::nullopt;
    return customer_from_row(q);
}

qint64 add_customer(const CustomerData& data)
{
    require_name(data);
    Session s = get_session();
    const qint64 id = s.insert("customers",
        { { "name", data.name.trimmed() }, { "phone", opt(data.phone) }, { "email", opt(data.email) },
            { "address", opt(data.address) }, { "is_active", data.is_active } });
    s.commit();
    return id;
}

void update_customer(qint64 id, const CustomerData& data)
{
    require_name(data);
    Session s = get_session();
    const int changed = s.update("customers", id,
        { { "name", data.name.trimmed() }, { "phone", opt(data.phone) }, { "email", opt(data.email) },
            { "address", opt(data.address) }, { "is_active", data.is_active } });
    // Thrown before the commit, so the caller never takes an edit of a missing row for a saved
    // one.
    if (changed == 0) throw Error(CUSTOMER_GONE);
    s.commit();
}

void deactivate_customer(qint64 id)
{
    Session s = get_session();
    // Only the flag is written: the row, its name and its contact details remain, and
    // update_customer() can set it active again.
    const int changed = s.update("customers", id, { { "is_active", false } });
    if (changed == 0) throw Error(CUSTOMER_GONE);
    s.commit();
}

} // namespace pos
