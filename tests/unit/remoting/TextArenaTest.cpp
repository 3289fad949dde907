#include <gtest/gtest.h>

#include "platform/remoting/TextArena.h"

using namespace Qt::StringLiterals;
using platform::remoting::TextArena;

namespace {

struct Utf8Case
{
    const char* name;
    QByteArray bytes;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class TextArenaUtf8Test : public ::testing::TestWithParam<Utf8Case>
{ };

// Whatever the bytes, a text reads as QString::fromUtf8 reads them: the well-formed ones on the fast
// path, every ill-formed one with Qt's replacement characters. The bytes after the text are there to
// be looked at and must not be taken.
TEST_P(TextArenaUtf8Test, ReadsAsQtDoes)
{
    const QByteArray& bytes = GetParam().bytes;
    const QString expected = QString::fromUtf8(bytes);
    for (const QByteArray& after : {QByteArray(), QByteArray(40, 'x'), QByteArray(40, '\xC3')}) {
        TextArena arena(64);
        const QByteArray buffer = bytes + after;
        const QString text = arena.share(arena.fromUtf8(buffer.constData(), bytes.size(), buffer.size()));
        EXPECT_EQ(text, expected) << "with " << after.size() << " bytes after it";
        EXPECT_EQ(text.size(), expected.size());
        EXPECT_EQ(text.utf16()[text.size()], 0) << "terminated";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextArenaUtf8Test,
    ::testing::Values(Utf8Case {"Empty", ""}, Utf8Case {"Ascii", "0457"},
        Utf8Case {"AsciiOfSixteen", "J-30123456-7 abc"}, Utf8Case {"AsciiLong", QByteArray(100, 'a')},
        Utf8Case {"TwoByte", "a\xC3\xB1o"}, Utf8Case {"ThreeByte", "Av. \xE2\x80\x93 Caracas"},
        Utf8Case {"FourByte", "\xF0\x9F\x98\x80z"},
        Utf8Case {"NonAsciiPastSixteen", "Sucursal N\xC3\xBAmero 12 \xE2\x80\x93 Av. Francisco de Miranda"},
        Utf8Case {"LeadingByteOrderMark", "\xEF\xBB\xBFhi"}, Utf8Case {"ByteOrderMarkInside", "hi\xEF\xBB\xBF"},
        Utf8Case {"StrayContinuation", "a\x80z"}, Utf8Case {"InvalidBytes", "bad\xFF\xFEx"},
        Utf8Case {"TruncatedAtTheEnd", "trunc\xE2\x82"}, Utf8Case {"TruncatedBeforeAscii", "\xE2\x82z"},
        Utf8Case {"OverlongTwoByte", "\xC0\x80"}, Utf8Case {"OverlongThreeByte", "\xE0\x80\xAF"},
        Utf8Case {"EncodedSurrogate", "\xED\xA0\x80"}, Utf8Case {"BeyondTheLastCodePoint", "\xF4\x90\x80\x80"},
        Utf8Case {"Noncharacters", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xB7\x90\xF4\x8F\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextArenaTest, NumbersAreWrittenAsQtWritesThem)
{
    TextArena arena(16);
    for (const std::uint32_t n : {0u, 7u, 10u, 79999u, 4294967295u})
        EXPECT_EQ(arena.share(arena.number(n)), QString::number(n));
}

// Texts share blocks but behave as any QString: they outlive the arena and each other, changing one
// never changes another, and a later arena writes only into blocks that nobody holds (a fault here is a use after free
// or a write into a neighbour, which the sanitizer build reports).
TEST(TextArenaTest, TextsAreIndependentHoldersOfTheirBlocks)
{
    QString first;
    QString second;
    QString own;
    QString late;
    {
        TextArena arena(64);
        const TextArena::Text a = arena.fromUtf8("abc", 3);
        const TextArena::Text b = arena.fromUtf8("def", 3);
        const QByteArray large(5000, 'L'); // a block of its own
        own = arena.share(arena.fromUtf8(large.constData(), large.size()));
        first = arena.share(a);
        second = arena.share(b);
        QString again = arena.share(a);
        again += u"!"_s;
        EXPECT_EQ(again, u"abc!"_s);
        EXPECT_EQ(first, u"abc"_s);
        EXPECT_EQ(second, u"def"_s);
        // Many texts and many holders of one: the blocks fill and new ones are taken.
        for (int i = 0; i < 5000; ++i) {
            const QByteArray bytes = QByteArray::number(i).repeated(7);
            const QString text = arena.share(arena.fromUtf8(bytes.constData(), bytes.size()));
            ASSERT_EQ(text, QString::fromLatin1(bytes));
            if (i == 4000)
                late = text; // in a block of the usual size
        }
    }
    {
        // The blocks nobody holds any more are taken again: those still held are not.
        TextArena next(64);
        for (int i = 0; i < 5000; ++i) {
            const QByteArray bytes = QByteArray::number(-i).repeated(7);
            ASSERT_EQ(next.share(next.fromUtf8(bytes.constData(), bytes.size())), QString::fromLatin1(bytes));
        }
        EXPECT_EQ(first, u"abc"_s);
        EXPECT_EQ(second, u"def"_s);
        EXPECT_EQ(late, QString::fromLatin1(QByteArray("4000").repeated(7)));
    }
    first += QString(50, u'x'); // the last holder of its block but one
    EXPECT_EQ(second, u"def"_s);
    second.clear();
    first.append(QString(20000, u'y'));
    EXPECT_EQ(first.size(), 3 + 50 + 20000);
    EXPECT_TRUE(first.startsWith(u"abc"_s));
    EXPECT_EQ(own.size(), 5000);
    own[0] = u'M';
    EXPECT_EQ(own.count(u'L'), 4999);
}

} // namespace
