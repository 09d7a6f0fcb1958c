#include "core/inventory/product_pager.h"

#include <algorithm>

namespace pos {

ProductListPager::ProductListPager(ProductListFilter filter, ProductListOrder sort)
    : filter_(std::move(filter))
    , sort_(sort)
{
}

void ProductListPager::reload()
{
    Session s = get_session();
    const int count = count_product_list(s, filter_);
    s.close();
    // Members change only after the count is read, so a failed read leaves the old list usable.
    count_ = count;
    page_keys_.clear();
    page_keys_.emplace(0, std::nullopt);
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
    {
        Session s = get_session();
        auto key = page_keys_.find(number);
        if (key == page_keys_.end()) {
            // The product before the page's first row, counted from whichever end of the list is nearer:
            // a jump to the end walks a few rows back instead of the whole list forwards.
            const int index = number * PAGE_SIZE - 1;
            const int from_end = count_ - 1 - index;
            const ProductListOrder reversed { sort_.column, !sort_.descending };
            key = page_keys_
                      .emplace(number,
                          from_end < index ? product_list_key_at(s, filter_, reversed, from_end)
                                           : product_list_key_at(s, filter_, sort_, index))
                      .first;
        }
        // No key for a later page: the list shrank since reload, the page stays empty.
        if (number == 0 || key->second) rows = query_product_list(s, filter_, sort_, key->second, PAGE_SIZE);
    }
    if (rows.size() == size_t(PAGE_SIZE))
        page_keys_.insert_or_assign(number + 1,
            ProductListKey { product_list_sort_value(rows.back(), sort_.column), rows.back().id });
    if (pages_.size() >= MAX_CACHED_PAGES) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(number);
    return pages_.emplace(number, std::move(rows)).first->second;
}

std::optional<int> ProductListPager::index_of(qint64 product_id) const
{
    Session s = get_session();
    return product_list_index_of(s, filter_, sort_, product_id);
}

const ProductListRow* ProductListPager::row(int index)
{
    if (index < 0 || index >= count_) return nullptr;
    const std::vector<ProductListRow>& rows = page(index / PAGE_SIZE);
    const size_t offset = size_t(index % PAGE_SIZE);
    return offset < rows.size() ? &rows[offset] : nullptr;
}

} // namespace pos
