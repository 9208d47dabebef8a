#include <gtest/gtest.h>

#include "base/ListViewData.h"
#include "base/TextArena.h"
#include "base/TextPool.h"

#include <string>

using korvelin::ListViewData;

namespace {
struct CountingObserver : ListViewData::Observer {
    int before = 0;
    int after = 0;
    void listAboutToChange() override { ++before; }
    void listChanged() override { ++after; }
};
}  // namespace

TEST(ListViewData, HeadersAndItemsCountFromOne) {
    ListViewData list;
    list.addColumnHeader("Column 1");
    list.addColumnHeader("Column 2");
    EXPECT_EQ(list.columnHeaderCount(), 2);
    EXPECT_EQ(list.columnHeader(2), "Column 2");
    EXPECT_THROW(list.columnHeader(0), std::out_of_range);
    EXPECT_THROW(list.columnHeader(3), std::out_of_range);

    EXPECT_EQ(list.addItem("a1"), 1);
    list.setSubItem(1, 1, "b1");
    EXPECT_EQ(list.addItem("a2"), 2);
    EXPECT_EQ(list.itemText(1), "a1");
    EXPECT_EQ(list.subItem(1, 1), "b1");
    EXPECT_EQ(list.cell(1, 2), "b1");
    EXPECT_EQ(list.subItem(2, 1), "");  // never set
    EXPECT_EQ(list.subItem(2, 7), "");
    EXPECT_THROW(list.itemText(3), std::out_of_range);
    EXPECT_THROW(list.itemText(0), std::out_of_range);
}

TEST(ListViewData, SubItemsOfEarlierRowsCanBeSetOutOfOrder) {
    ListViewData list;
    list.addItem("r1");
    list.addItem("r2");
    list.setSubItem(2, 1, "r2c2");
    list.setSubItem(1, 3, "r1c4");  // row 1 is not last in storage and skips sub-item 2
    list.setSubItem(2, 1, "r2c2'");
    EXPECT_EQ(list.itemText(1), "r1");
    EXPECT_EQ(list.subItem(1, 1), "");
    EXPECT_EQ(list.subItem(1, 2), "");
    EXPECT_EQ(list.subItem(1, 3), "r1c4");
    EXPECT_EQ(list.itemText(2), "r2");
    EXPECT_EQ(list.subItem(2, 1), "r2c2'");

    // Equal neighbours may share their text; one buffer handed over again
    // with another text in it must not.
    std::string buffer = "same";
    list.setSubItem(2, 2, buffer);
    list.setSubItem(2, 3, buffer);
    buffer[0] = 'S';
    list.setSubItem(2, 4, buffer);
    list.setSubItem(2, 2, "other");
    EXPECT_EQ(list.subItem(2, 2), "other");
    EXPECT_EQ(list.subItem(2, 3), "same");
    EXPECT_EQ(list.subItem(2, 4), "Same");
}

TEST(ListViewData, ClearingRemovesEverything) {
    ListViewData list;
    list.addColumnHeader("Column 1");
    list.addItem("x");
    list.clearItems();
    list.clearColumnHeaders();
    EXPECT_EQ(list.itemCount(), 0);
    EXPECT_EQ(list.columnHeaderCount(), 0);
    EXPECT_EQ(list.addItem("y"), 1);
    EXPECT_EQ(list.itemText(1), "y");
}

TEST(ListViewData, ObserverHearsOneChangePerUpdate) {
    ListViewData list;
    CountingObserver observer;
    list.setObserver(&observer);
    list.addItem("single");
    EXPECT_EQ(observer.before, 1);
    EXPECT_EQ(observer.after, 1);

    list.beginUpdate();
    for (int i = 0; i < 1000; ++i) list.setSubItem(list.addItem("r"), 1, "s");
    EXPECT_EQ(observer.after, 1);  // nothing announced while the update is open
    list.endUpdate();
    EXPECT_EQ(observer.before, 2);
    EXPECT_EQ(observer.after, 2);
    list.setObserver(nullptr);
}

namespace korvelin {
namespace {

// The pool behind the list views and the row store: a cell spanning a
// thousand positions hands its long text over a thousand times, from one
// place; it is held once. Another text at the same place is copied anew.
TEST(TextPool, ALongTextFromOnePlaceIsHeldOnce) {
    TextPool pool;
    std::string text(600'000, 'x');
    std::string_view first;
    for (int i = 0; i < 1000; ++i) {
        const std::string_view stored = pool.storeShared(text);
        if (i == 0) first = stored;
        ASSERT_EQ(stored.data(), first.data());
    }
    EXPECT_LT(pool.bytesReserved(), 2 * text.size());
    text[299'999] = 'y';  // the same place, another content
    const std::string_view changed = pool.storeShared(text);
    EXPECT_NE(changed.data(), first.data());
    EXPECT_EQ(changed, text);
    EXPECT_EQ(first, std::string(600'000, 'x'));
}

// Texts read back as stored at every length where the length's own bytes
// change, and past the end of a megabyte of texts, where they go on into
// the next; a text larger than a megabyte is held whole.
TEST(TextArena, TextsOfEveryLengthReadBackAsStored) {
    TextArena arena;
    std::vector<std::pair<TextArena::Id, std::string>> stored;
    std::size_t round = 0;
    for (const std::size_t size : {1, 127, 128, 129, 16383, 16384, 300'000, 2'500'000}) {
        for (int copy = 0; copy < 5; ++copy) {
            std::string text(size, static_cast<char>('a' + (round++ % 26)));
            text.front() = '<';
            stored.emplace_back(arena.store(text), std::move(text));
        }
    }
    for (const auto& [id, text] : stored) ASSERT_EQ(arena[id], text) << text.size();
    EXPECT_EQ(arena[TextArena::kEmpty], "");
    EXPECT_EQ(arena.store(""), TextArena::kEmpty);
}

}  // namespace
}  // namespace korvelin
