#include <gtest/gtest.h>

#include "platform/remoting/ClassAliasRegistry.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VORelacionCheque.h"

using platform::remoting::ClassAliasRegistry;
using namespace valueObjects;

// A binary of its own: no record class has been used when the test starts.
TEST(FirstUseTest, TheFirstUseOfAClassRegistersItsAlias)
{
    auto& registry = ClassAliasRegistry::instance();
    ASSERT_EQ(registry.lookup(u"VOCheques"), nullptr);
    auto cheque = VOCheques::create();
    EXPECT_EQ(registry.lookup(u"VOCheques"), &VOCheques::recordType());
    EXPECT_EQ(registry.lookup(u"VORelacionCheque"), nullptr) << "making cheques alone does not register the relation";

    // Naming a class, as a proxy does for an operation's result, is a use of it.
    EXPECT_EQ(registry.lookup(u"Array"), nullptr);
    static_cast<void>(Array::recordType());
    EXPECT_EQ(registry.lookup(u"Array"), &Array::recordType());

    // The relation record registers itself at its first use too, not only through the cheque.
    auto relation = VORelacionCheque::create();
    EXPECT_EQ(registry.lookup(u"VORelacionCheque"), &VORelacionCheque::recordType());
}
