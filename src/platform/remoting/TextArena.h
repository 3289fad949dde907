#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringDecoder>

#include "platform/model/Value.h"

namespace platform::remoting {

// The texts of one decoded value, written back to back into a few shared blocks instead of one
// allocation each. Every QString handed out is an ordinary shared holder of its block: copying,
// changing (it detaches) and freeing it behave as for any QString, and a block goes with its last
// holder. Handing one out costs no atomic operation: each block is given a large count of holders
// at once, and the arena gives back what it did not hand out when it goes, or, once keepAlive() was
// asked for, when the last copy of what it answered goes.
class TextArena final
{
public:
    // A text made here, by place; valid as long as the arena. Sixteen bytes, so that a table of them
    // is indexed by a shift.
    struct Text
    {
        const char16_t* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t block = 0;
    };

    // expectedBytes: about how much input the texts come from; it sizes the first block.
    explicit TextArena(std::size_t expectedBytes);
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // The UTF-8 bytes as text, exactly as QString::fromUtf8 reads them. readable (at least size) is
    // how many bytes from utf8 on may be looked at; size is below 4 GiB (an AMF text is below 512 MiB).
    Text fromUtf8(const char* utf8, qsizetype size, qsizetype readable);
    Text fromUtf8(const char* utf8, qsizetype size) { return fromUtf8(utf8, size, size); }
    // The decimal form of n, as QString::number(n) writes it.
    Text number(std::uint32_t n);
    // One more holder of a text made here.
    [[nodiscard]] QString share(const Text& text)
    {
        Block& block = m_blocks[text.block];
        if (block.holdsLeft == 0)
            grant(block);
        --block.holdsLeft;
        return QString(QString::DataPointer(block.header, const_cast<char16_t*>(text.data), text.size));
    }
    // The text as a value's uncounted text: it is valid while a copy of keepAlive() lives.
    [[nodiscard]] model::Value::UncountedText uncounted(const Text& text) const
    {
        return {m_blocks[text.block].header, text.data, text.size};
    }
    // What keeps every block made here, those made later included, for as long as it lives.
    [[nodiscard]] std::shared_ptr<const void> keepAlive();

private:
    struct Block
    {
        QTypedArrayData<char16_t>* header = nullptr;
        char16_t* begin = nullptr;
        qsizetype used = 0;
        qsizetype capacity = 0;
        int holdsLeft = 0; // holders counted in the block's reference count but not handed out yet
    };

    // Gives back, when the last of its holders goes, what the arena still counts in each block.
    struct Keep
    {
        struct Held
        {
            QTypedArrayData<char16_t>* header;
            int count;
        };
        ~Keep();
        std::vector<Held> blocks; // in the arena's order; counted once the arena is gone
    };

    static void grant(Block& block);
    static void release(QTypedArrayData<char16_t>* header, int count) noexcept;
    // Room for units code units and a terminator; the block it is in.
    std::uint32_t reserve(qsizetype units);
    std::uint32_t newBlock(qsizetype needed);
    Text finish(std::uint32_t block, qsizetype units);
    // Qt's decoder, for input that is not well-formed UTF-8 or starts with a byte order mark.
    Text fromIllFormedUtf8(const char* utf8, qsizetype size);

    std::vector<Block> m_blocks;
    std::size_t m_current = static_cast<std::size_t>(-1); // the shared block small texts go into
    qsizetype m_nextCapacity;
    QStringDecoder m_decoder {QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::shared_ptr<Keep> m_keep; // made when first asked for
};

} // namespace platform::remoting
