/*
 * Checks what an ObservableList tells its subscribers and what it refuses. Listeners record events
 * while the list is changed, and the record is compared with the expected order and places.
 * Subscribing from within a listener and using a bad index are covered as well.
 */
#include <gtest/gtest.h>

#include "platform/model/ObservableList.h"

using platform::model::CollectionChangeEvent;
using platform::model::ObservableList;
using platform::model::Value;

TEST(ObservableListTest, AnnouncesEveryChangeWithItsPlace)
{
    auto list = ObservableList::create({Value(1), Value(2)});
    std::vector<std::pair<CollectionChangeEvent::Kind, std::size_t>> seen;
    list->collectionChange().subscribe([&](const CollectionChangeEvent& e) { seen.emplace_back(e.kind, e.location); });

    // From [1, 2] the list becomes [1, 2, 3], [0, 1, 2, 3], [0, 10, 2, 3] and [0, 10, 3], then
    // empty. Each place is the index touched by that step, and the final reset reports 0.
    list->append(Value(3));
    list->insert(0, Value(0));
    list->replace(1, Value(10));
    list->removeAt(2);
    list->removeAll();

    using K = CollectionChangeEvent::Kind;
    const decltype(seen) expected{{K::Add, 2}, {K::Add, 0}, {K::Replace, 1}, {K::Remove, 2}, {K::Reset, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(list->empty());
}

TEST(ObservableListTest, ListenerAddedDuringDispatchHearsTheNextChangeOnly)
{
    auto list = ObservableList::create();
    int inner = 0;
    bool added = false;
    list->collectionChange().subscribe([&](const CollectionChangeEvent&) {
        // The flag keeps the nested subscription to one, however often the outer listener runs.
        if (!added) {
            added = true;
            list->collectionChange().subscribe([&](const CollectionChangeEvent&) { ++inner; });
        }
    });
    list->append(Value(1));
    EXPECT_EQ(inner, 0);
    list->append(Value(2));
    EXPECT_EQ(inner, 1);
}

TEST(ObservableListTest, OutOfRangeIsRefusedWithoutChange)
{
    auto list = ObservableList::create({Value(1)});
    // With one element, index 1 is the first position past the end, the tightest case of the range
    // check.
    EXPECT_THROW(list->removeAt(1), std::out_of_range);
    EXPECT_THROW(list->replace(5, Value(2)), std::out_of_range);
    EXPECT_EQ(list->size(), 1U);
}
