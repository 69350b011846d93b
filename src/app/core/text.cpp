#include "text.h"

#include <cstring>

namespace orvia {

char* TextPool::allocate(std::size_t size)
{
    m_used += size;
    if (size > BlockSize / 4) {
        // Large strings get a block of their own so the current block is not wasted.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size ? size : 1));
        m_lastInBlock = false;
        return m_blocks.back().get();
    }
    if (size > m_left) {
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        m_cursor = m_blocks.back().get();
        m_left = BlockSize;
    }
    char* out = m_cursor;
    m_cursor += size;
    m_left -= size;
    m_lastInBlock = true;
    return out;
}

void TextPool::giveBack(std::size_t unused)
{
    m_used -= unused;
    // A string with a block of its own keeps the block; only the count shrinks.
    if (m_lastInBlock) {
        m_cursor -= unused;
        m_left += unused;
    }
}

Text TextPool::store(std::string_view bytes)
{
    char* out = allocate(bytes.size());
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    return Text(std::string_view(out, bytes.size()));
}

} // namespace orvia
