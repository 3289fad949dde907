/*
 * Measures the throughput of the AES encryption used for sign-in fields and of Base64 in both
 * directions. Inputs are built before each timed loop, and DoNotOptimize keeps the unused results
 * from being optimised away.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "com/crypto/AES.h"
#include "com/crypto/Base64.h"

namespace {

const QString benchPassphrase = QStringLiteral("Frase/De/Medida/0123456789/abcdefghijklmnopqrstuvw");

// One sign-in field: key derivation, nonce, one or more counter blocks and the Base64 form.
void encryptText(benchmark::State& state, const QString& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AES::encrypt(text, benchPassphrase, AES::BIT_KEY_256));
    // Counts the UTF-8 bytes of the plain text, not the longer encrypted result.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void BM_AesEncrypt16Chars(benchmark::State& state)
{
    encryptText(state, QStringLiteral("usuario.prueba12"));
}
BENCHMARK(BM_AesEncrypt16Chars);

void BM_AesEncrypt1KiB(benchmark::State& state)
{
    encryptText(state, QString(1024, u'x'));
}
BENCHMARK(BM_AesEncrypt1KiB);

QByteArray bytes64KiB()
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    // Since 131 is odd, every run of 256 bytes holds each value once; it starts 7, 138, 13.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

void BM_Base64Encode64KiB(benchmark::State& state)
{
    const QByteArray bytes = bytes64KiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64::encode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Base64Encode64KiB);

void BM_Base64Decode64KiB(benchmark::State& state)
{
    const QByteArray bytes = bytes64KiB();
    // Encoded outside the loop, so only decoding is timed.
    const QString text = Base64::encode(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(Base64::decode(text));
    // Rated by decoded bytes, which makes the figure comparable with the encoding benchmark.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Base64Decode64KiB);

} // namespace
