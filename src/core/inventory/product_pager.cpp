#include "core/inventory/product_pager.h"

#include <algorithm>

namespace pos {

ProductListPager::ProductListPager(ProductListFilter filter, ProductListSort sort)
    : filter_(filter)
    , sort_(sort)
{
}

void ProductListPager::reload()
{
    Session s = get_session();
    const int count = count_product_list(s, filter_);
    auto keys = product_list_page_keys(s, filter_, sort_, PAGE_SIZE);
    s.close();
    count_ = count;
    page_keys_ = std::move(keys);
    pages_.clear();
    recent_.clear();
}

const std::vector<ProductListRow>& ProductListPager::page(int number)
{
    if (auto it = pages_.find(number); it != pages_.end()) {
        if (recent_.front() != number) {
            recent_.remove(number);
            recent_.push_front(number);
        }
        return it->second;
    }
    std::vector<ProductListRow> rows;
    // A page past the known starts (the list grew since reload) stays empty.
    if (size_t(number) < page_keys_.size()) {
        Session s = get_session();
        rows = query_product_list(s, filter_, sort_, page_keys_[size_t(number)], PAGE_SIZE);
    }
    if (pages_.size() >= MAX_CACHED_PAGES) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(number);
    return pages_.emplace(number, std::move(rows)).first->second;
}

const ProductListRow* ProductListPager::row(int index)
{
    if (index < 0 || index >= count_) return nullptr;
    const std::vector<ProductListRow>& rows = page(index / PAGE_SIZE);
    const size_t offset = size_t(index % PAGE_SIZE);
    return offset < rows.size() ? &rows[offset] : nullptr;
}

} // namespace pos
