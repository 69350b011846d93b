// What the M3U parser reserves for its records before it has seen them: the
// estimate from the first channels must not let a list whose head is unlike
// the rest (a few short entries, then megabytes of anything else) reserve for
// millions of channels. Every allocation in this program is watched, so the
// test has an executable of its own.

#include "core/m3u_parser.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching { false };
std::atomic<std::size_t> largest { 0 };

void note(std::size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) { }
}

// The largest single allocation made while `work` runs.
template <class Work> std::size_t largestAllocationOf(Work work)
{
    largest = 0;
    watching = true;
    work();
    watching = false;
    return largest;
}

} // namespace

void* operator new(std::size_t size)
{
    note(size);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

using namespace orvia;

class TestM3uReserve : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reserveIsClamped_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("channels");
        const QByteArray shortEntries = QByteArray("#EXTINF:,a\nb\n").repeated(600);
        // Left to the estimate, 600 entries of 13 bytes size 40 MB as three
        // million channels: half a gigabyte of records.
        QTest::newRow("short head, then a 40 MB comment") << "#EXTM3U\n" + shortEntries + '#'
                + QByteArray(40 << 20, 'x') + '\n' << 600;
        QTest::newRow("short head, then 40 MB of blank lines")
            << "#EXTM3U\n" + shortEntries + QByteArray(40 << 20, '\n') << 600;
        QTest::newRow("header only") << QByteArray("#EXTM3U\n") << 0;
    }

    void reserveIsClamped()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, channels);
        // The ceiling of the estimate: 2^19 records.
        const std::size_t bound = (std::size_t(1) << 19) * sizeof(Channel);
        std::size_t count = 0;
        const std::size_t allocated = largestAllocationOf([&] {
            const Catalog<Channel> catalog = M3uParser::parse(std::move(body));
            count = catalog.items().size();
        });
        QCOMPARE(int(count), channels);
        QVERIFY2(allocated <= bound, QByteArray::number(quint64(allocated)));
    }
};

QTEST_GUILESS_MAIN(TestM3uReserve)
#include "test_m3u_reserve.moc"
