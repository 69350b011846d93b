/*
 * Rewrites the clock fields of a transport stream in place, without changing its length. The
 * buffer is walked packet by packet; the adaptation field may hold a PCR, and a payload that
 * starts a PES packet may hold a PTS and DTS. All three get the same offset, which keeps sound,
 * picture and clock in step.
 */
#include "ts_timestamps.h"

namespace orvia::provider {

namespace {

constexpr int packetSize = 188;
constexpr std::uint64_t wrap = std::uint64_t(1) << 33;

using Byte = unsigned char;

// PTS and DTS: 33 bits spread over 5 bytes with marker bits in between.
std::uint64_t readPesTime(const Byte* p)
{
    return (std::uint64_t(p[0] & 0x0E) << 29) | (std::uint64_t(p[1]) << 22)
        | (std::uint64_t(p[2] & 0xFE) << 14) | (std::uint64_t(p[3]) << 7) | (std::uint64_t(p[4]) >> 1);
}

// The masks keep the prefix and marker bits of the old bytes, so only the 33 time bits change.
void writePesTime(Byte* p, std::uint64_t value)
{
    p[0] = Byte((p[0] & 0xF1) | ((value >> 29) & 0x0E));
    p[1] = Byte(value >> 22);
    p[2] = Byte((p[2] & 0x01) | ((value >> 14) & 0xFE));
    p[3] = Byte(value >> 7);
    p[4] = Byte((p[4] & 0x01) | ((value << 1) & 0xFE));
}

// PCR: a 33-bit base in 90 kHz, 6 reserved bits, a 9-bit extension.
void shiftPcr(Byte* p, std::uint64_t offset)
{
    const std::uint64_t base = (std::uint64_t(p[0]) << 25) | (std::uint64_t(p[1]) << 17)
        | (std::uint64_t(p[2]) << 9) | (std::uint64_t(p[3]) << 1) | (std::uint64_t(p[4]) >> 7);
    // Both terms are below 2^33, so the sum cannot overflow 64 bits.
    const std::uint64_t shifted = (base + offset) % wrap;
    p[0] = Byte(shifted >> 25);
    p[1] = Byte(shifted >> 17);
    p[2] = Byte(shifted >> 9);
    p[3] = Byte(shifted >> 1);
    // Only the top bit belongs to the base; the other seven hold reserved and extension bits and
    // stay.
    p[4] = Byte((p[4] & 0x7F) | ((shifted << 7) & 0x80));
}

// Stream ids whose PES packets have no optional header (and so no time stamps).
bool hasOptionalHeader(Byte streamId)
{
    return streamId != 0xBC && streamId != 0xBE && streamId != 0xBF && streamId != 0xF0 && streamId != 0xF1
        && streamId != 0xFF && streamId != 0xF2 && streamId != 0xF8;
}

void shiftPes(Byte* pes, int available, std::uint64_t offset)
{
    if (available < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !hasOptionalHeader(pes[3]))
        return;
    const int flags = pes[7] >> 6;
    const int headerLength = pes[8];
    if (9 + headerLength > available)
        return;
    if (flags & 0x2) // PTS
        writePesTime(pes + 9, (readPesTime(pes + 9) + offset) % wrap);
    // PTS and DTS take 5 bytes each, hence the 10.
    if (flags == 0x3 && headerLength >= 10) // and DTS
        writePesTime(pes + 14, (readPesTime(pes + 14) + offset) % wrap);
}

void shiftPacket(Byte* packet, std::uint64_t offset)
{
    const bool payloadStart = packet[1] & 0x40;
    const int adaptation = (packet[3] >> 4) & 0x3;
    int payload = 4;
    if (adaptation & 0x2) {
        const int length = packet[4];
        // 183 is the largest length that fits: 5 + 183 = 188.
        if (length > packetSize - 5)
            return;
        // One flag byte and six PCR bytes make 7.
        if (length >= 7 && (packet[5] & 0x10)) // PCR flag
            shiftPcr(packet + 6, offset);
        payload = 5 + length;
    }
    if (payloadStart && (adaptation & 0x1) && payload < packetSize)
        shiftPes(packet + payload, packetSize - payload, offset);
}

} // namespace

void shiftTimestamps(QByteArray& stream, std::int64_t offset)
{
    // In C++ the remainder of a negative number is negative, so the wrap is added before the
    // second remainder: -1 becomes 2^33 - 1.
    const std::uint64_t positive
        = std::uint64_t(((offset % std::int64_t(wrap)) + std::int64_t(wrap)) % std::int64_t(wrap));
    Byte* data = reinterpret_cast<Byte*>(stream.data());
    for (qsizetype at = 0; at + packetSize <= stream.size(); at += packetSize) {
        if (data[at] == 0x47)
            shiftPacket(data + at, positive);
    }
}

} // namespace orvia::provider
