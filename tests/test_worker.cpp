// onWorker: the work runs on another thread, its result or its error comes
// back to the awaiting thread, and the result is handed over whole: nothing
// keeps a copy of it behind (a catalogue left in a future's result store would
// be freed in some later turn of the event loop, on the UI thread).

#include "await_task.h"

#include "services/worker.h"

#include <QTest>
#include <QThread>

#include <memory>
#include <stdexcept>

using namespace orvia;
using namespace orvia::testing;

class TestWorker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultComesBackAlone()
    {
        QThread* const caller = QThread::currentThread();
        auto work = [caller] {
            if (QThread::currentThread() == caller)
                throw std::logic_error("ran on the awaiting thread");
            return std::make_shared<int>(7);
        };
        const std::shared_ptr<int> result = awaitTask(onWorker(work));
        QCOMPARE(*result, 7);
        // The only owner: the future's result store and the worker's frame hold none.
        QCOMPARE(result.use_count(), 1L);
    }

    void errorComesBack()
    {
        auto work = []() -> int { throw std::runtime_error("bozuk"); };
        const std::exception_ptr error = runTask(onWorker(work)).error;
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(error));
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
