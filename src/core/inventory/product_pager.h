#pragma once

#include "core/inventory/product_query.h"

#include <list>
#include <unordered_map>

namespace pos {

// A long product list read a page at a time: reload() only counts the products; row() reads the page
// holding a row the first time it is asked for, in a session of its own, and keeps the most recently used
// pages. A page continues after the last product of the page before it (keyset) when that page was read;
// after a jump its start is found first by walking the sort column's index. So a list of 100,000 products
// costs a count up front and a few small pages while it is scrolled.
class ProductListPager {
public:
    static constexpr int PAGE_SIZE = 256;
    static constexpr size_t MAX_CACHED_PAGES = 64;

    explicit ProductListPager(ProductListFilter filter = {}, ProductListOrder sort = {});

    // A new filter or order; it applies from the next reload().
    void set_filter(ProductListFilter filter) { filter_ = std::move(filter); }
    void set_order(ProductListOrder sort) { sort_ = sort; }
    const ProductListFilter& filter() const { return filter_; }
    const ProductListOrder& order() const { return sort_; }

    // Reads the count and the page starts again and forgets every cached page. Throws DbError.
    void reload();
    int size() const { return count_; }
    // The row, reading its page when it is not cached; nullptr when the row is past the end of what the
    // database now holds. Valid until the next call. Throws DbError when the page cannot be read.
    const ProductListRow* row(int index);

    // The row of the product in the list as the database now holds it; nothing when it is not listed.
    std::optional<int> index_of(qint64 product_id) const;

private:
    const std::vector<ProductListRow>& page(int number);

    ProductListFilter filter_;
    ProductListOrder sort_;
    int count_ = 0;
    // Where page k continues from, for the pages whose start is known (page 0: the beginning).
    std::unordered_map<int, std::optional<ProductListKey>> page_keys_;
    std::unordered_map<int, std::vector<ProductListRow>> pages_;
    std::list<int> recent_; // page numbers, most recently used first
};

} // namespace pos
