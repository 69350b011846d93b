#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace orvia {

// Change signals of the state objects. A setter assigns through assign(),
// which compares, stores and announces the property's signal, so no change
// can forget its signal. Outside a batch the signal goes out at once; inside
// one it goes out once when the outermost batch ends, after every field of
// the batch is current, so observers never see half of a step (a catalogue
// reset with the old channels but the new loading flag, say). Signals marked
// Last (the phase, which rebuilds the root screen) go out after the others.
// After every round of signals `afterChanges` runs once.
//
// A batch never spans a co_await: it covers one synchronous step. GUI thread only.
class ChangeNotifier {
public:
    enum class Order { Normal, Last };

    explicit ChangeNotifier(std::function<void()> afterChanges = {});
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    class [[nodiscard]] Batch {
    public:
        explicit Batch(ChangeNotifier& notifier);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ChangeNotifier& m_notifier;
    };
    Batch batch() { return Batch(*this); }

    void announce(QObject* sender, const QMetaMethod& signal, Order order = Order::Normal);
    template <class Object>
    void announce(Object* sender, void (Object::*signal)(), Order order = Order::Normal)
    {
        announce(sender, QMetaMethod::fromSignal(signal), order);
    }

    // Stores value in field and announces signal when they differ; answers whether they did.
    template <class T, class Object>
    bool assign(T& field, T value, Object* sender, void (Object::*signal)(), Order order = Order::Normal)
    {
        if (field == value)
            return false;
        field = std::move(value);
        announce(sender, signal, order);
        return true;
    }

private:
    struct Pending {
        QPointer<QObject> sender;
        QMetaMethod signal;
        Order order;
    };

    void flush();

    std::function<void()> m_afterChanges;
    std::vector<Pending> m_pending;
    int m_depth = 0;
};

} // namespace orvia
