/*
 * Checks how record classes enter the shared alias registry and what a lookup by alias gives back.
 * Each test registers what it needs, then compares the pointer from lookup() with the address of
 * the expected class descriptor, so an equal copy would not pass. The first class registered under
 * an alias keeps it, and the last test follows a found class through create() to a live record.
 */
#include <gtest/gtest.h>

#include "platform/remoting/ClassAliasRegistry.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VORelacionCheque.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using platform::model::RecordClass;
using platform::remoting::ClassAliasRegistry;
using namespace valueObjects;

namespace {

class AliasRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { registry().clear(); }
    // The registry hands back the very pointers it was given, so entries for a test's stack-local
    // classes would dangle once its body ends; clearing here drops them.
    void TearDown() override { registry().clear(); }
    static ClassAliasRegistry& registry() { return ClassAliasRegistry::instance(); }
};

TEST_F(AliasRegistrationTest, ChequeRegistrationAlsoRegistersTheRelationRecord)
{
    VOCheques::_initRemoteClassAlias();
    EXPECT_EQ(registry().lookup(u"VOCheques"), &VOCheques::recordType());
    EXPECT_EQ(registry().lookup(u"VORelacionCheque"), &VORelacionCheque::recordType());
    EXPECT_EQ(registry().lookup(u"Array"), nullptr);
    VOCheques::_initRemoteClassAlias();
    EXPECT_EQ(registry().lookup(u"VORelacionCheque"), &VORelacionCheque::recordType());
}

TEST_F(AliasRegistrationTest, RepeatedRegistrationKeepsTheFirst)
{
    for (int i = 0; i < 3; ++i)
        VOSucursal::_initRemoteClassAlias();
    EXPECT_EQ(registry().lookup(u"VOSucursal"), &VOSucursal::recordType());

    // A class registered under an alias before the record's own registration stays.
    const RecordClass other {QStringLiteral("VOCuentaDeposito"), {}, nullptr};
    registry().registerClassAlias(other.alias, &other);
    VOCuentaDeposito::_initRemoteClassAlias();
    // Both registration entry points have to leave an alias alone once it is taken.
    VOCuentaDeposito::initRemoteClassAliasSingleChild();
    EXPECT_EQ(registry().lookup(u"VOCuentaDeposito"), &other);

    const RecordClass relation {QStringLiteral("VORelacionCheque"), {}, nullptr};
    registry().registerClassAlias(relation.alias, &relation);
    VOCheques::_initRemoteClassAlias();
    // First-come holds alias by alias: the relation's own descriptor yields to the earlier one,
    // while the cheque's, registered by the same call, still gets in.
    EXPECT_EQ(registry().lookup(u"VORelacionCheque"), &relation);
    EXPECT_EQ(registry().lookup(u"VOCheques"), &VOCheques::recordType());
}

TEST_F(AliasRegistrationTest, EveryRecordRegistersUnderItsOwnName)
{
    VOUsuario::_initRemoteClassAlias();
    VODeposito::_initRemoteClassAlias();
    Array::_initRemoteClassAlias();
    EXPECT_EQ(registry().lookup(u"VOUsuario"), &VOUsuario::recordType());
    EXPECT_EQ(registry().lookup(u"VODeposito"), &VODeposito::recordType());
    EXPECT_EQ(registry().lookup(u"Array"), &Array::recordType());
    EXPECT_EQ(VOUsuario::recordType().alias, QStringLiteral("VOUsuario"));
}

TEST_F(AliasRegistrationTest, ARegisteredClassMakesRecordsOfItsKind)
{
    VOSucursal::_initRemoteClassAlias();
    const RecordClass* recordClass = registry().lookup(u"VOSucursal");
    ASSERT_NE(recordClass, nullptr);
    const auto record = recordClass->create();
    EXPECT_NE(std::dynamic_pointer_cast<VOSucursal>(record), nullptr);
    EXPECT_EQ(record->watchers().size(), 13U);
    // The result is a position in the class's field list, with -1 for a name the class lacks.
    EXPECT_EQ(recordClass->indexOf(u"in_aprobc_automt"), 9);
    EXPECT_EQ(recordClass->indexOf(u"nu_cta_depost"), -1);
}

} // namespace
