#include "ui/common/list_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace pos::ui;

namespace {

struct Item {
    qint64 id = 0;
    QString name;
    double amount = 0.0;
};

std::vector<ListColumn<Item>> item_columns()
{
    return {
        { .header = QStringLiteral("Name"),
            .text = [](const Item& i) { return i.name; },
            .width = 200,
            .stretch = true },
        { .header = QStringLiteral("Amount"),
            .text = [](const Item& i) { return QString::number(i.amount); },
            .width = 260,
            .alignment = NUMBER_ALIGNMENT,
            .sort = [](const Item& i) { return SortKey(i.amount); } },
        { .header = QStringLiteral("Notes"), .text = [](const Item&) { return QString(); }, .width = 400 },
    };
}

QStringList names(const RecordList<Item>& list)
{
    QStringList out;
    for (int r = 0; r < list.size(); ++r)
        out << list.model()->text(r, 0);
    return out;
}

std::vector<Item> items()
{
    return { { 1, QStringLiteral("pear"), 10 }, { 2, QStringLiteral("Apple"), 9 },
        { 3, QStringLiteral("banana"), 100 }, { 4, QStringLiteral("apple"), 9 } };
}

} // namespace

class TestListTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without a click the rows keep the order they came in; a click sorts, the next reverses; texts sort
    // without regard to case, numbers by value (100 after 9 and 10), ties keep their order.
    void sorts_by_header_click()
    {
        QWidget parent;
        RecordList<Item> list(&parent, item_columns(), [](const Item& i) { return i.id; });
        list.set_rows(items());
        QCOMPARE(names(list), QStringList({ "pear", "Apple", "banana", "apple" }));
        QHeaderView* header = list.view()->horizontalHeader();
        header->setSortIndicator(0, Qt::AscendingOrder);
        QCOMPARE(names(list), QStringList({ "Apple", "apple", "banana", "pear" }));
        header->setSortIndicator(1, Qt::AscendingOrder);
        QCOMPARE(names(list), QStringList({ "Apple", "apple", "pear", "banana" }));
        header->setSortIndicator(1, Qt::DescendingOrder);
        QCOMPARE(names(list).first(), QStringLiteral("banana"));
        // A load keeps the order asked for.
        list.set_rows(items());
        QCOMPARE(names(list).first(), QStringLiteral("banana"));
        QCOMPARE(list.model()->row_id(0), qint64(3));
    }

    // A reload keeps the selected record selected where it now stands, and the scroll position.
    void reload_keeps_selection_and_scroll()
    {
        QWidget parent;
        parent.resize(600, 300);
        RecordList<Item> list(&parent, item_columns(), [](const Item& i) { return i.id; });
        list.view()->resize(600, 300);
        std::vector<Item> many;
        for (int i = 1; i <= 500; ++i)
            many.push_back({ i, QStringLiteral("item %1").arg(i, 3, 10, QLatin1Char('0')), double(i) });
        list.set_rows(many);
        parent.show();
        list.select(250);
        list.view()->verticalScrollBar()->setValue(200);
        const int scroll = list.view()->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        many.insert(many.begin(), { 999, QStringLiteral("new"), 0 });
        list.set_rows(many);
        QVERIFY(list.current());
        QCOMPARE(list.current()->id, qint64(250));
        QCOMPARE(list.current_id(), qint64(250));
        QCOMPARE(list.view()->verticalScrollBar()->value(), scroll);
        // A record that is gone leaves nothing selected.
        many.erase(many.begin() + 250);
        list.set_rows(many);
        QCOMPARE(list.current_id(), qint64(0));
    }

    // In a narrow view the other columns give up width before the stretching one drops below its least:
    // no horizontal scroll bar for starting widths.
    void narrow_view_keeps_the_stretching_column()
    {
        QWidget parent;
        RecordList<Item> list(&parent, item_columns(), [](const Item& i) { return i.id; });
        list.set_rows(items());
        parent.resize(1400, 300);
        parent.show();
        list.view()->resize(700, 300);
        QCoreApplication::processEvents();
        QHeaderView* header = list.view()->horizontalHeader();
        QVERIFY(header->sectionSize(0) >= 200);
        QVERIFY(header->length() <= list.view()->viewport()->width());
        QVERIFY(!list.view()->horizontalScrollBar()->isVisible());
        // Wide enough: every column at its starting width and the stretching one takes the rest.
        list.view()->resize(1400, 300);
        QCoreApplication::processEvents();
        QCOMPARE(header->sectionSize(1), 260);
        QCOMPARE(header->sectionSize(2), 400);
        QVERIFY(header->sectionSize(0) > 200);
    }
};

QTEST_MAIN(TestListTable)
#include "test_list_table.moc"
