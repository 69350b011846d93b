#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace orvia {

// What a worker thread reads of a LoadCancel: the flag alone, which outlives
// the handle and may be released on any thread (the handle is a QObject of
// the UI thread). Null: the load cannot be cancelled.
using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

// Raises CancelledError once the flag is set.
void throwIfCancelled(const CancelFlag& flag);

// The caller's way to give up a catalogue load it no longer wants (another
// playlist was chosen): the transfers in flight are aborted at once and a
// body that already arrived is not parsed, so a superseded list never sits in
// memory next to the current one. The load then fails with CancelledError.
//
// Threads: cancel() on the thread that runs the load (the UI thread), which
// is where cancelRequested() is delivered; a worker reading a body holds
// flag() and stops between its steps. Cancelling twice, or after the load
// finished, does nothing more.
class LoadCancel : public QObject {
    Q_OBJECT

public:
    static std::shared_ptr<LoadCancel> make() { return std::make_shared<LoadCancel>(); }

    void cancel()
    {
        if (m_cancelled->exchange(true))
            return;
        Q_EMIT cancelRequested();
    }
    bool cancelled() const { return m_cancelled->load(); }
    CancelFlag flag() const { return m_cancelled; }

    // The flag of a handle that may be absent.
    static CancelFlag flagOf(const std::shared_ptr<LoadCancel>& cancel)
    {
        return cancel ? cancel->flag() : CancelFlag();
    }

Q_SIGNALS:
    // Emitted once, by the first cancel().
    void cancelRequested();

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
};

} // namespace orvia
