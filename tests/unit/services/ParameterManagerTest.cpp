/*
 * Exercises the one key and value store of the process: what a missing key gives, how values are
 * kept and replaced, and that a second store cannot be constructed. The same object also hands
 * events to listeners by type, but storing a value raises no event. Listeners would outlive a test
 * just as values do, so a test that adds one removes it again with the id it was given.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include <QString>

#include "services/ParameterManager.h"

// The store is process-wide and never cleared: each test uses keys of its own.
namespace {

using platform::model::PropertyChangeEvent;
using platform::model::Value;

TEST(ParameterManagerTest, AKeyNeverSetHasNoValue)
{
    // A missing key reads as undefined and does not throw. The checks below keep that apart from
    // zero, false, an empty text and null, each of which is a value in its own right.
    const Value value = ParameterManager::getInstance().getParameter(QStringLiteral("neverSet"));
    EXPECT_TRUE(value.isUndefined());
    EXPECT_FALSE(Value::same(value, Value(0)));
    EXPECT_FALSE(Value::same(value, Value(false)));
    EXPECT_FALSE(Value::same(value, Value(QString())));
    EXPECT_FALSE(Value::same(value, Value::null()));
}

TEST(ParameterManagerTest, StoresFalsyValuesUnchanged)
{
    ParameterManager& store = ParameterManager::getInstance();
    store.setParameter(QStringLiteral("zero"), Value(0));
    store.setParameter(QStringLiteral("false"), Value(false));
    store.setParameter(QStringLiteral("empty"), Value(QString()));
    EXPECT_TRUE(Value::same(store.getParameter(QStringLiteral("zero")), Value(0)));
    // The type is checked as well as the value: toBool() alone would not show that a Boolean was
    // kept as a Boolean.
    EXPECT_TRUE(store.getParameter(QStringLiteral("false")).isBool());
    EXPECT_FALSE(store.getParameter(QStringLiteral("false")).toBool());
    EXPECT_TRUE(Value::same(store.getParameter(QStringLiteral("empty")), Value(QString())));
}

TEST(ParameterManagerTest, ASecondSetReplacesTheFirst)
{
    ParameterManager& store = ParameterManager::getInstance();
    store.setParameter(QStringLiteral("nroSeqDepositoTest"), Value(41));
    // The second value is a text where the first was a number, so a key is not tied to the type it
    // first held.
    store.setParameter(QStringLiteral("nroSeqDepositoTest"), Value(QStringLiteral("S")));
    EXPECT_TRUE(Value::same(store.getParameter(QStringLiteral("nroSeqDepositoTest")), Value(QStringLiteral("S"))));
}

TEST(ParameterManagerTest, KeysCompareByValue)
{
    ParameterManager& store = ParameterManager::getInstance();
    QString key = QStringLiteral("cant");
    // This key is joined at run time, so it can match the literal used for reading only by its
    // text, not by shared storage.
    store.setParameter(key + QStringLiteral("ChequesTest"), Value(3));
    EXPECT_TRUE(Value::same(store.getParameter(QStringLiteral("cantChequesTest")), Value(3)));
    // Case counts: the same letters in lower case are another key, which has no value.
    EXPECT_TRUE(store.getParameter(QStringLiteral("cantchequestest")).isUndefined());
}

TEST(ParameterManagerTest, IsOneStoreAndRefusesAnotherConstruction)
{
    ParameterManager& store = ParameterManager::getInstance();
    EXPECT_EQ(&store, &ParameterManager::getInstance());
    // Stored before the refused construction and read after it, to show that the attempt leaves
    // the contents alone.
    store.setParameter(QStringLiteral("survivesRefusal"), Value(7));
    try {
        // The store exists by now, so this constructor has to throw. The line after it is reached
        // only if it did not.
        ParameterManager another;
        ADD_FAILURE() << "a second store was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Must use ParameterManager.getInstance().");
    }
    EXPECT_EQ(&store, &ParameterManager::getInstance());
    EXPECT_TRUE(Value::same(store.getParameter(QStringLiteral("survivesRefusal")), Value(7)));
}

TEST(ParameterManagerTest, StoringAnnouncesNothing)
{
    ParameterManager& store = ParameterManager::getInstance();
    int heard = 0;
    const auto id
        = store.addEventListener(QStringLiteral("propertyChange"), [&](const PropertyChangeEvent&) { ++heard; });
    store.setParameter(QStringLiteral("quiet"), Value(1));
    EXPECT_EQ(heard, 0);
    // The listener refers to a local variable while the store lives on, so it must be gone before
    // the test returns.
    store.removeEventListener(QStringLiteral("propertyChange"), id);
}

TEST(ParameterManagerTest, PassesEventsToItsListenersAsTheirSource)
{
    ParameterManager& store = ParameterManager::getInstance();
    const QString type = QStringLiteral("storeTestEvent");
    EXPECT_FALSE(store.hasEventListener(type));
    EXPECT_FALSE(store.willTrigger(type));

    // Starts as null, so the comparison with the store's address can hold only if the listener
    // ran.
    const void* source = nullptr;
    QString property;
    int heard = 0;
    const auto id = store.addEventListener(type, [&](const PropertyChangeEvent& event) {
        ++heard;
        source = event.source;
        property = event.property;
    });
    EXPECT_TRUE(store.hasEventListener(type));
    EXPECT_TRUE(store.willTrigger(type));
    EXPECT_FALSE(store.hasEventListener(QStringLiteral("otherType")));

    PropertyChangeEvent event;
    event.property = QStringLiteral("depUnico");
    // No source is set on the event here, yet the listener sees the store's address: dispatching
    // fills it in.
    store.dispatchEvent(type, event);
    // Nobody listens to this type, so the count stays at one.
    store.dispatchEvent(QStringLiteral("otherType"), event);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(source, &store);
    EXPECT_EQ(property, u"depUnico");

    store.removeEventListener(type, id);
    // The same event once more, now without a listener: the count does not move.
    store.dispatchEvent(type, event);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(store.hasEventListener(type));
}

} // namespace
