/*
 * Times how fast value objects are created, filled and asked for their validity. The texts to
 * write are made before the loops, so that a loop measures the records and not the making of
 * strings. The two decode benchmarks do the same writes and differ in how often a field is looked
 * up by name: for each record, or once per 1,000 records. BM_CreateVOSucursal gives the bare cost
 * of creation to hold against them.
 */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "valueObjects/VOCheques.h"
#include "valueObjects/VOSucursal.h"
#include "valueObjects/VOUsuario.h"

using platform::model::RecordBase;
using platform::model::RecordClass;
using platform::model::Value;
using namespace valueObjects;

namespace {

// One distinct text per field, made before timing, as a decoder's string table would hold them.
std::vector<Value> textsFor(const RecordClass& recordClass)
{
    std::vector<Value> out;
    for (const auto& field : recordClass.fields)
        out.emplace_back(field.name + QStringLiteral("-value"));
    return out;
}

void BM_CreateVOUsuarioAndWriteEveryField(benchmark::State& state)
{
    const std::vector<Value> values = textsFor(VOUsuario::recordType());
    // The resultado field gets an object instead of a text. It is made once, so its creation is
    // not timed.
    const Value resultado = Value::object();
    for (auto _ : state) {
        auto user = VOUsuario::create();
        for (std::size_t i = 0; i < values.size(); ++i)
            (void)user->writeField(i, i == VOUsuario::Fields::resultado ? resultado : values[i]);
        benchmark::DoNotOptimize(user.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateVOUsuarioAndWriteEveryField);

// What the remoting client does per branch record of a reply: make it by its class, find each
// member's field by name and write it.
void BM_DecodeLikeVOSucursal(benchmark::State& state)
{
    const RecordClass& recordClass = VOSucursal::recordType();
    const std::vector<Value> values = textsFor(recordClass);
    std::vector<QString> names;
    // The names are copied out first, standing for the member names that a decoder would have read
    // from the reply.
    for (const auto& field : recordClass.fields)
        names.push_back(field.name);
    std::vector<std::shared_ptr<RecordBase>> records;
    // clear() keeps the capacity, so with this the vector does not grow inside the loop.
    records.reserve(1000);
    for (auto _ : state) {
        // Drops the records of the iteration before; from the second iteration on, releasing them
        // is part of the time.
        records.clear();
        for (int n = 0; n < 1000; ++n) {
            // Each write is preceded by a lookup: with f fields, one iteration makes 1,000 * f
            // calls to indexOf. The names come from the class itself, so each one is found and the
            // cast gets a valid index.
            auto record = recordClass.create();
            for (std::size_t i = 0; i < names.size(); ++i)
                (void)record->writeField(static_cast<std::size_t>(recordClass.indexOf(names[i])), values[i]);
            records.push_back(std::move(record));
        }
        benchmark::DoNotOptimize(records.data());
    }
    // Counts records, not iterations: 50 iterations are 50,000 items.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeLikeVOSucursal)->Unit(benchmark::kMicrosecond);

// The same with the member names mapped to fields once per reply, as a decoder can do with the
// class traits that AMF 3 sends once for all records of a kind.
void BM_DecodeLikeVOSucursalMappedOnce(benchmark::State& state)
{
    const RecordClass& recordClass = VOSucursal::recordType();
    const std::vector<Value> values = textsFor(recordClass);
    std::vector<std::shared_ptr<RecordBase>> records;
    records.reserve(1000);
    for (auto _ : state) {
        records.clear();
        // Built anew in each iteration and inside the timing, because a decoder would pay for this
        // mapping once per reply.
        std::vector<std::size_t> fields;
        for (const auto& field : recordClass.fields)
            fields.push_back(static_cast<std::size_t>(recordClass.indexOf(field.name)));
        for (int n = 0; n < 1000; ++n) {
            auto record = recordClass.create();
            for (std::size_t i = 0; i < fields.size(); ++i)
                (void)record->writeField(fields[i], values[i]);
            records.push_back(std::move(record));
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecodeLikeVOSucursalMappedOnce)->Unit(benchmark::kMicrosecond);

// Creation with no field written; the difference to the decode benchmarks is lookup, writing and
// storing.
void BM_CreateVOSucursal(benchmark::State& state)
{
    for (auto _ : state) {
        auto branch = VOSucursal::create();
        benchmark::DoNotOptimize(branch.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateVOSucursal);

void BM_CreateVOChequesAndFillLikeTheCaptureScreen(benchmark::State& state)
{
    // Made once, so the loop times the creation and the setters, not the making of the text.
    const QString text = QStringLiteral("0457");
    for (auto _ : state) {
        auto cheque = VOCheques::create();
        cheque->set_co_banco(text);
        cheque->set_co_ofic_cta_cheq(text);
        cheque->set_nu_dig_ctrl_cta_cheq(text);
        cheque->set_nu_cta_cheq(text);
        cheque->set_nu_serial_cheq(text);
        cheque->set_mo_cheq(1234.5);
        cheque->set_nu_seq_depost(17);
        benchmark::DoNotOptimize(cheque.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateVOChequesAndFillLikeTheCaptureScreen);

void BM_FirstValidityReadOfVOCheques(benchmark::State& state)
{
    for (auto _ : state) {
        // A new cheque per iteration makes each validity read the first one on its record; the
        // time therefore includes the creation.
        auto cheque = VOCheques::create();
        benchmark::DoNotOptimize(cheque->_model().isValid());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstValidityReadOfVOCheques);

} // namespace
