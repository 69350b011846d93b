#include "text.h"

#include <cstring>

namespace orvia {

char* TextPool::allocateInNewBlock(std::size_t size)
{
    m_used += size;
    if (size > BlockSize / 4) {
        // Large strings get a block of their own so the current block is not wasted.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size ? size : 1));
        m_lastInBlock = false;
        return m_blocks.back().get();
    }
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
    m_cursor = m_blocks.back().get() + size;
    m_left = BlockSize - size;
    m_lastInBlock = true;
    return m_blocks.back().get();
}

Text TextPool::store(std::string_view bytes)
{
    char* out = allocate(bytes.size());
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    return Text(std::string_view(out, bytes.size()));
}

} // namespace orvia
