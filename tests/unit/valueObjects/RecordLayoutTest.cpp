/*
 * Runs the same checks over a table of record kinds, each row giving an entity name, a factory,
 * the expected fields in order and a watcher count. A test makes records through the row's factory
 * and compares their metadata, initial values, watchers and messages with the row. Field order
 * matters throughout, because property lists, watchers and required messages are all expected to
 * follow it. Number fields are the exception in each check: they start at zero, have no watcher
 * and give no required message. The suite is instantiated at the end from the table, so a new row
 * gets the whole set of tests.
 */
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "platform/model/EntityMetadata.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VORelacionCheque.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using namespace platform::model;
using namespace valueObjects;

namespace {

// These strings and the table below are initialized at run time in the order they stand in this
// file. The table copies them, so they must stay above it.
const QString S = QStringLiteral("String");
const QString O = QStringLiteral("Object");
const QString N = QStringLiteral("Number");
const QString C = EntityTables::collectionTypeName();

// One row of expectations. The row for Array has no fields and no watchers, so the loops over its
// fields run zero times and its lists are expected to be empty.
struct Layout
{
    const char* entity;
    std::function<std::shared_ptr<RecordBase>()> create;
    std::vector<std::pair<QString, QString>> fields; // name, type name, in field order
    // Equals the number of fields whose type is not Number: VOCheques has 32 fields, three of them
    // numeric, which leaves 29.
    std::size_t watchers;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const Layout& l, std::ostream* os)
{
    *os << l.entity;
}

// Lets the table use plain literals for names. Order and duplicates are kept as given, which the
// order checks rely on.
std::vector<std::pair<QString, QString>> fields(std::initializer_list<std::pair<const char*, QString>> list)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [name, type] : list)
        out.emplace_back(QString::fromLatin1(name), type);
    return out;
}

// clang-format off
const Layout kLayouts[] = {
    {"VOUsuario", maker<VOUsuario>(), fields({{"st_usuar", S}, {"co_usuar", S}, {"fe_regist_usuar_creo", S},
        {"co_contct", S}, {"co_usuar_baja", S}, {"fe_regist_usuar", S}, {"co_sucurs", S}, {"fe_regist_contct", S},
        {"ca_intent_fallds", S}, {"fe_expirc_clave", S}, {"nb_sucurs", S}, {"co_rol", S}, {"co_modulo", S},
        {"co_usuar_creo", S}, {"co_banco", S}, {"tx_clave", S}, {"co_emprsa", S}, {"tx_salt", S}, {"resultado", O},
        {"in_tipo_usuar", S}, {"fe_regist_usuar_baja", S}, {"nb_contct", S}, {"fe_baja_usuar", S}, {"nb_rol", S}}), 24},
    {"VOSucursal", maker<VOSucursal>(), fields({{"in_tipo_captra", S}, {"co_usuar", S}, {"in_relacn_cheq", S},
        {"co_sucurs", S}, {"fe_regist_usuar", S}, {"nb_sucurs", S}, {"fe_creacn_sucurs", S}, {"tx_escaner", S},
        {"co_emprsa", S}, {"in_aprobc_automt", S}, {"co_escaner", S}, {"nu_rif_sucurs", S}, {"resultado", O}}), 13},
    {"VOCuentaDeposito", maker<VOCuentaDeposito>(), fields({{"tx_alias_cta_depost", S}, {"co_banco", S},
        {"st_cta_depost", S}, {"co_emprsa", S}, {"nu_cta_depost", S}, {"resultado", O}, {"co_sucurs", S}}), 7},
    {"VOCheques", maker<VOCheques>(), fields({{"st_compsc_cheq", S}, {"nu_seq_cheq", N}, {"nu_relacn_cheq", S},
        {"usuario", O}, {"st_cheq", S}, {"deposito", O}, {"mo_cheq", N}, {"tx_devolc_cheq", S}, {"st_conclc_cheq", S},
        {"co_modelo_movil", S}, {"nu_cmc7_orignl", S}, {"co_escaner", S}, {"resultado", O}, {"st_captra_cheq", S},
        {"tx_serial_disco", S}, {"fe_depost_cheq", S}, {"in_origen_captra", S}, {"nu_serial_cheq", S},
        {"nu_dig_ctrl_cta_cheq", S}, {"tx_tipo_cheq", S}, {"tx_dna_cheq", S}, {"nu_cta_cheq", S},
        {"st_entrga_cheq", S}, {"relacion", C}, {"co_banco", S}, {"co_motivo_rechzo", S}, {"nu_depost_cheq", S},
        {"fe_digitl_cheq", S}, {"co_ofic_cta_cheq", S}, {"tx_motivo_rechzo", S}, {"nu_seq_depost", N},
        {"co_devolc_cheq", S}}), 29},
    {"VORelacionCheque", maker<VORelacionCheque>(), fields({{"mo_monto_relacn", N}, {"nu_seq_cheq", N},
        {"co_client_relacn", S}, {"tx_factura_relacn", S}, {"nu_consct_relacn", S}}), 3},
    {"VODeposito", maker<VODeposito>(), fields({{"nu_matriz_carga", S}, {"mo_chequs", N}, {"co_usuar", S},
        {"ca_chequs", N}, {"nu_cta_depost", S}, {"nu_matriz_transm", S}, {"co_sucurs", S}, {"fe_regist_usuar", S},
        {"co_banco", S}, {"fe_carga_depost", S}, {"nu_matriz_relacn", S}, {"co_emprsa", S}, {"resultado", O},
        {"fe_autorz_depost", O}, {"nu_seq_depost", N}}), 12},
    {"Array", maker<Array>(), {}, 0},
};
// clang-format on

class RecordLayoutTest : public ::testing::TestWithParam<Layout>
{ };

// The name list is compared as a whole, so a missing, extra or moved field fails, while types are
// looked up one name at a time.
TEST_P(RecordLayoutTest, DeclaresItsFieldsInOrderWithTheirTypeNames)
{
    const Layout& layout = GetParam();
    const auto record = layout.create();
    EntityMetadata& metadata = *record->metadata();

    // The name in the metadata and the alias of the record class must both match the row.
    EXPECT_EQ(metadata.getEntityName(), QString::fromLatin1(layout.entity));
    EXPECT_EQ(record->recordClass().alias, QString::fromLatin1(layout.entity));
    QStringList names;
    for (const auto& field : layout.fields)
        names << field.first;
    EXPECT_EQ(texts(metadata.getProperties()), names);
    for (const auto& [name, type] : layout.fields)
        EXPECT_EQ(metadata.getPropertyType(name), type) << name.toStdString();
    EXPECT_EQ(record->watchers().size(), layout.watchers);
}

TEST_P(RecordLayoutTest, NewRecordHoldsNullOrZeroAndItsMetadataAndWatchers)
{
    const Layout& layout = GetParam();
    // Made the way the remoting client makes a record it receives.
    const auto record = layout.create()->recordClass().create();
    ASSERT_NE(record->metadata(), nullptr);
    // The metadata object must point back to this very record, not to the temporary one that
    // supplied the record class.
    EXPECT_EQ(&record->metadata()->instance(), record.get());
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Value& v = record->fieldValue(i);
        // A numeric field starts as the number 0, so a null there is a failure; the other kinds
        // start as null.
        const bool numeric = layout.fields[i].second == N;
        EXPECT_TRUE(numeric ? v.isNumber() && v.toNumber() == 0.0 : v.isNull()) << layout.fields[i].first.toStdString();
    }
    std::size_t watched = 0;
    for (const PropertyWatcher& watcher : record->watchers()) {
        // Field indexes must rise strictly. The added 1 lets index 0 pass the first round: 1 > 0,
        // after which a second watcher on field 0 would fail with 1 > 1.
        EXPECT_GT(watcher.field + 1, watched) << "watchers follow field order";
        EXPECT_EQ(watcher.property, layout.fields[watcher.field].first);
        EXPECT_NE(layout.fields[watcher.field].second, N) << "numeric fields are never watched";
        watched = watcher.field + 1;
    }
}

// Two live records of one kind are compared by the identity of the lists they return, not by
// content, so equal copies would fail.
TEST_P(RecordLayoutTest, EveryRecordOfAKindSharesTheClassWideLists)
{
    const Layout& layout = GetParam();
    const auto first = layout.create();
    const auto second = layout.create();
    EntityMetadata& a = *first->metadata();
    EntityMetadata& b = *second->metadata();
    // With one metadata object behind both records, the comparisons below would hold trivially, so
    // the test stops here in that case.
    ASSERT_NE(&a, &b);

    EXPECT_EQ(a.getProperties(), b.getProperties());
    EXPECT_EQ(a.getRequiredProperties(), b.getRequiredProperties());
    EXPECT_EQ(a.getUnguardedProperties(), b.getUnguardedProperties());
    EXPECT_EQ(a.getDataProperties(), b.getDataProperties());
    EXPECT_EQ(a.getNonDerivedProperties(), b.getNonDerivedProperties());
    EXPECT_EQ(a.getCollectionProperties(), b.getCollectionProperties());
    EXPECT_EQ(a.getAssociationProperties(), b.getAssociationProperties());
    EXPECT_EQ(a.getGuardedProperties(), b.getGuardedProperties());
    EXPECT_EQ(a.getDependedOnServices(), b.getDependedOnServices());
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        // Styles are compared by address, since one style object per field serves both records.
        EXPECT_EQ(&a.propertyStyle(i), &b.propertyStyle(i));
        EXPECT_EQ(a.getDependants(layout.fields[i].first), b.getDependants(layout.fields[i].first));
        EXPECT_TRUE(a.getDependants(layout.fields[i].first)->empty());
    }

    // Five lists with the same entries, each a list object of its own.
    for (const auto& list :
        {a.getRequiredProperties(), a.getUnguardedProperties(), a.getDataProperties(), a.getNonDerivedProperties()}) {
        // Unequal here means another list object, as the next check requires the same texts.
        EXPECT_NE(list, a.getProperties());
        EXPECT_EQ(texts(list), texts(a.getProperties()));
    }
    EXPECT_TRUE(a.getAssociationProperties()->empty());
    EXPECT_TRUE(a.getGuardedProperties()->empty());
    EXPECT_TRUE(a.getDependedOnServices()->empty());
    // The source list is the shared empty list that also answers for a field without messages.
    EXPECT_TRUE(a.getSourceProperties()->empty());
    // No table row has a field named xyz, so the lookup falls back to the empty list. Asking the
    // second record shows that the list is shared between records.
    EXPECT_EQ(a.getSourceProperties(), b.getPropertyValidationFailureMessages(QStringLiteral("xyz")));
    for (const auto& field : layout.fields)
        EXPECT_EQ(a.getDependantInvalidConstraints(field.first), a.getSourceProperties()) << field.first.toStdString();

    // Only getIdentityMap and getAvailableProperties make new objects.
    EXPECT_NE(a.getIdentityMap(), a.getIdentityMap());
    EXPECT_TRUE(a.getIdentityMap()->empty());
    // The iterator is used up by the walk, so the names are gathered first and then compared in
    // one go.
    AvailablePropertyIterator it = a.getAvailableProperties();
    QStringList available;
    while (it.hasNext())
        available << it.next();
    EXPECT_EQ(available, texts(a.getProperties()));
}

// The expected messages come from the row: each non-numeric field adds one, in field order.
// VORelacionCheque has five fields, two of them numeric, so three messages remain.
TEST_P(RecordLayoutTest, NewRecordListsOneRequiredMessagePerValidatedField)
{
    const Layout& layout = GetParam();
    const auto record = layout.create();
    QStringList expected;
    for (const auto& [name, type] : layout.fields) {
        if (type != N)
            expected << name + QStringLiteral(" is required");
    }
    EntityMetadata& metadata = *record->metadata();
    EXPECT_EQ(texts(metadata.validationFailureMessages()), expected);
    // A kind without validated fields is valid from the start, which is the case for Array.
    EXPECT_EQ(metadata.isValid(), expected.isEmpty());
    EXPECT_TRUE(metadata.invalidConstraints()->empty());
    for (const auto& [name, type] : layout.fields) {
        // A numeric field answers with the shared empty list itself, so the comparison is again by
        // identity.
        if (type == N) {
            EXPECT_EQ(metadata.getPropertyValidationFailureMessages(name), metadata.getSourceProperties());
        }
        EXPECT_TRUE(metadata.isAvailable(name));
    }
}

// The entity name becomes the suffix of the test name, so it must be unique in the table and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, RecordLayoutTest, ::testing::ValuesIn(kLayouts),
    [](const auto& info) { return std::string(info.param.entity); });

} // namespace
