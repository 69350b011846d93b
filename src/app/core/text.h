#pragma once

#include <QString>

#include <memory>
#include <string_view>
#include <vector>

namespace orvia {

// A piece of UTF-8 text that lives in storage owned by a catalogue (its source
// bytes or its TextPool). A null data pointer means "absent"; an empty present
// text has a non-null pointer. Text never owns its bytes: keep the owner alive.
class Text {
public:
    constexpr Text() = default;
    constexpr explicit Text(std::string_view view)
        : m_data(view.data() ? view.data() : "")
        , m_size(view.size())
    {
    }

    static constexpr Text absent() { return {}; }

    constexpr bool present() const { return m_data != nullptr; }
    constexpr bool isEmpty() const { return m_size == 0; }
    constexpr std::string_view view() const { return { m_data ? m_data : "", m_size }; }
    constexpr const char* data() const { return m_data; }
    constexpr std::size_t size() const { return m_size; }

    QString toQString() const { return m_data ? QString::fromUtf8(m_data, qsizetype(m_size)) : QString(); }

    friend bool operator==(Text a, Text b) { return a.present() == b.present() && a.view() == b.view(); }
    friend bool operator==(Text a, std::string_view b) { return a.present() && a.view() == b; }

private:
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

// Append-only byte arena whose strings never move, so Text views into it stay
// valid for the pool's lifetime. Not thread-safe: one thread builds a pool.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;
    TextPool(TextPool&&) noexcept = default;
    TextPool& operator=(TextPool&&) noexcept = default;

    Text store(std::string_view bytes);
    // Reserves `size` bytes for the caller to fill; the returned text covers them.
    char* allocate(std::size_t size)
    {
        if (size > m_left || size > BlockSize / 4)
            return allocateInNewBlock(size);
        m_used += size;
        char* out = m_cursor;
        m_cursor += size;
        m_left -= size;
        m_lastInBlock = true;
        return out;
    }
    // Returns the last `unused` bytes of the most recent allocate() to the pool.
    void giveBack(std::size_t unused)
    {
        m_used -= unused;
        // A string with a block of its own keeps the block; only the count shrinks.
        if (m_lastInBlock) {
            m_cursor -= unused;
            m_left += unused;
        }
    }

    std::size_t bytesUsed() const { return m_used; }

private:
    char* allocateInNewBlock(std::size_t size);

    static constexpr std::size_t BlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_cursor = nullptr;
    std::size_t m_left = 0;
    std::size_t m_used = 0;
    bool m_lastInBlock = false; // the most recent allocation came from m_cursor
};

} // namespace orvia
