#pragma once

#include <QByteArray>

#include <cstdint>

// Moving the clock of an MPEG transport stream, so that a looped set of
// segments plays as one continuous stream: every pass over the loop is sent
// with its time stamps (PCR, PTS, DTS) advanced by the passes before it.
// Pure; any thread.
namespace orvia::provider {

// Adds `offset` (90 kHz units) to every PCR, PTS and DTS in `stream`, a
// whole number of 188-byte packets; values wrap at 2^33 as the format does.
// Packets that are not valid transport packets are left as they are.
void shiftTimestamps(QByteArray& stream, std::int64_t offset);

} // namespace orvia::provider
