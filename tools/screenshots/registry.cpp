#include "registry.h"

namespace pos::shots {

std::vector<Shot>& registry()
{
    // A function-local list, so registrations from other files' static objects never run before it exists.
    static std::vector<Shot> shots;
    return shots;
}

Registration::Registration(std::initializer_list<Shot> shots)
{
    for (const Shot& s : shots)
        registry().push_back(s);
}

} // namespace pos::shots
