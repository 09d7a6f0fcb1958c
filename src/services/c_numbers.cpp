#include "services/c_numbers.h"

namespace pos {

ScopedCNumbers::ScopedCNumbers()
{
    // The thread's current locale with only its number formats replaced.
    locale_t base = duplocale(uselocale(nullptr));
    if (!base) return;
    numbers_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!numbers_) {
        freelocale(base);
        return;
    }
    previous_ = uselocale(numbers_);
}

ScopedCNumbers::~ScopedCNumbers()
{
    if (!numbers_) return;
    uselocale(previous_);
    freelocale(numbers_);
}

} // namespace pos
