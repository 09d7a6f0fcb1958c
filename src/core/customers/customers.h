#pragma once

#include "core/db/records.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// The shop's customer records: added, edited and deactivated, never deleted. Sales keep the name a
// customer had at the time of sale, so nothing here touches past sales.

// What the customer dialog and the sale screen hand in: texts trimmed, empty optional texts absent.
struct CustomerData {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    bool is_active = true;
};

// Every customer, active and inactive, by name in the database's text order (case-sensitive), then id.
std::vector<Customer> list_customers();
// The customers the sale screen offers: active ones only, in the same order.
std::vector<Customer> list_active_customers();
std::optional<Customer> load_customer(qint64 id);

// Inserts a customer in one commit and returns its id. Names need not be unique; an empty name is
// refused with Error("Name is required.").
qint64 add_customer(const CustomerData& data);
// Overwrites all five fields in one commit; an empty name is refused the same way. A customer that no
// longer exists (removed by another till meanwhile) throws Error("the customer no longer exists").
void update_customer(qint64 id, const CustomerData& data);
// Clears is_active in one commit; throws as update_customer does when the customer no longer exists.
void deactivate_customer(qint64 id);
extern const QString CUSTOMER_GONE;

} // namespace pos
