/*
 * Runs the PIN dialogs as a small state machine: a prompt is opened by begin(), enter() takes the
 * typed PIN and moves to the next step or starts a task. Before a task starts the step returns to
 * Idle and busy is set, so no second flow can begin until the coroutine clears it. Results come
 * back as signals, a new step or an error text. While the page is hidden these are held back,
 * though a store or an adult unlock still takes effect.
 */
#include "state/pin_flow.h"

#include "core/errors.h"
#include "core/logging.h"
#include "services/detached.h"
#include "state/app_state.h"

#include <utility>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

const QString wrongPin = u"PIN yanlış"_s;

} // namespace

PinFlow::PinFlow(QObject* parent)
    : QObject(parent)
{
}

void PinFlow::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

// Hiding leaves the step as it is; enter() and the ends of the tasks look at the flag when they
// get there.
void PinFlow::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

QString PinFlow::promptTitle() const
{
    switch (m_step) {
    case Step::NewPin:
        return u"Yeni PIN"_s;
    case Step::RepeatPin:
        return u"PIN'i tekrar gir"_s;
    case Step::CurrentPin:
        return u"Mevcut PIN"_s;
    case Step::Choice:
    case Step::AdultPin:
        return u"Aile PIN'i"_s;
    case Step::Idle:
        break;
    }
    return {};
}

QString PinFlow::promptText() const
{
    switch (m_step) {
    case Step::NewPin:
        return u"4 haneli bir PIN belirle."_s;
    case Step::CurrentPin:
        return u"Devam etmek için şu anki PIN'i gir."_s;
    case Step::AdultPin:
        return u"Yetişkin içerikleri göstermek için PIN'i gir."_s;
    case Step::Idle:
    case Step::RepeatPin:
    case Step::Choice:
        break;
    }
    return {};
}

bool PinFlow::asksPin() const
{
    return m_step != Step::Idle && m_step != Step::Choice;
}

void PinFlow::setStep(Step step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void PinFlow::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// Does nothing on a hidden page, not even clear the text, so an earlier message stays until a call
// made while shown.
void PinFlow::tell(const QString& text)
{
    if (!m_shown || m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

bool PinFlow::startable() const
{
    // Idle alone is not enough: the step is Idle while a task runs, and busy covers that time.
    return m_state && m_step == Step::Idle && !m_busy;
}

void PinFlow::begin(Step step)
{
    if (!startable())
        return;
    // Removes the message of the previous try before the new prompt opens.
    tell({});
    setStep(step);
}

void PinFlow::create()
{
    begin(Step::NewPin);
}

void PinFlow::manage()
{
    begin(Step::CurrentPin);
}

void PinFlow::createOrManage()
{
    if (m_state && m_state->hasPin())
        manage();
    else
        create();
}

void PinFlow::requestAdult(bool adult)
{
    if (!startable())
        return;
    // Hiding adult content needs no PIN, nor does showing it when none is stored; both apply at
    // once without a prompt.
    if (!adult || !m_state->hasPin()) {
        m_state->setShowAdult(adult);
        return;
    }
    begin(Step::AdultPin);
}

// Closes the prompt and forgets a half-entered new PIN. A task already running goes on and clears
// busy itself.
void PinFlow::cancel()
{
    m_firstPin.clear();
    setStep(Step::Idle);
}

void PinFlow::change()
{
    if (m_step == Step::Choice)
        setStep(Step::NewPin);
}

void PinFlow::remove()
{
    // Choice is reached solely through a matching current PIN, so this check keeps removal behind
    // it.
    if (m_step != Step::Choice)
        return;
    setStep(Step::Idle);
    startTask([this] { return store(std::nullopt); }, u"PIN removal"_s);
}

// Handles one complete PIN according to the open step. Creating one takes two calls: the first
// keeps the PIN and moves to RepeatPin, the second compares and stores it.
void PinFlow::enter(const QString& pin)
{
    const Step step = m_step;
    if (!asksPin())
        return;
    // Switching adult content on goes on behind a hidden page; only its
    // message is held back.
    if (!m_shown && step != Step::AdultPin) {
        cancel();
        return;
    }
    switch (step) {
    case Step::NewPin:
        m_firstPin = pin;
        setStep(Step::RepeatPin);
        break;
    case Step::RepeatPin:
        enterRepeated(pin);
        break;
    case Step::CurrentPin:
        // The prompt closes before the check; checkCurrent() opens Choice on a match, and a wrong
        // PIN leaves the flow Idle with a message.
        setStep(Step::Idle);
        startTask([this, pin] { return checkCurrent(pin); }, u"PIN check"_s);
        break;
    case Step::AdultPin:
        setStep(Step::Idle);
        startTask([this, pin] { return checkForAdult(pin); }, u"PIN check"_s);
        break;
    case Step::Idle:
    case Step::Choice:
        break;
    }
}

void PinFlow::enterRepeated(const QString& pin)
{
    // Emptied on both outcomes, so the first PIN is not kept after the comparison. A mismatch ends
    // the flow, and the user starts over with a new PIN.
    const QString first = std::exchange(m_firstPin, QString());
    setStep(Step::Idle);
    if (pin != first) {
        tell(u"PIN'ler eşleşmedi, tekrar dene"_s);
        return;
    }
    startTask([this, pin] { return store(pin); }, u"PIN store"_s);
}

// Takes a callable instead of a finished task so that busy can be set first; otherwise a task
// ending at once would clear busy before it was set. The lambdas passed in are not coroutines
// themselves, and the PIN is copied into the coroutine's own parameter, so their captures need not
// outlive this call.
template <class Operation> void PinFlow::startTask(Operation operation, const QString& what)
{
    // Before the task starts: it runs at once and may end before it returns.
    setBusy(true);
    QCoro::Task<> task = operation();
    // No category of its own: the PIN lives in the preferences the boot loads.
    startDetached(this, std::move(task), lcBoot, what);
}

QCoro::Task<> PinFlow::store(std::optional<QString> pin)
{
    const QPointer<PinFlow> self(this);
    const QPointer<AppState> state = m_state;
    // Read before the PIN is moved away; tells storing from removing once the wait is over.
    const bool creating = pin.has_value();
    QString failure;
    try {
        if (state)
            co_await state->setPin(std::move(pin));
        else
            failure = u"PIN kaydedilemedi."_s;
    } catch (...) {
        failure = friendlyError(std::current_exception(), u"PIN kaydedilemedi."_s);
    }
    // The flow may have been destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    // A new PIN hides adult content that was showing, so that it has to be unlocked with that PIN.
    // This happens behind a hidden page too.
    if (failure.isEmpty() && creating && state && state->showAdult())
        state->setShowAdult(false);
    // Cleared before the signals, so that a handler can start the next flow.
    setBusy(false);
    if (!failure.isEmpty())
        tell(failure);
    else if (m_shown && creating)
        Q_EMIT pinCreated();
    else if (m_shown)
        Q_EMIT pinRemoved();
}

// Turns an exception into a failure text, so both callers handle a failed check as a result and
// always get to clear busy.
QCoro::Task<PinFlow::CheckOutcome> PinFlow::check(QString pin)
{
    const QPointer<AppState> state = m_state;
    CheckOutcome outcome;
    try {
        if (state)
            outcome.matched = co_await state->checkPin(std::move(pin));
    } catch (...) {
        outcome.failure = friendlyError(std::current_exception(), u"PIN doğrulanamadı."_s);
    }
    co_return outcome;
}

QCoro::Task<> PinFlow::checkCurrent(QString pin)
{
    const QPointer<PinFlow> self(this);
    const CheckOutcome outcome = co_await check(std::move(pin));
    if (!self)
        co_return;
    setBusy(false);
    // With the page hidden even a match is dropped: the step stays Idle, and managing the PIN asks
    // for it again.
    if (!m_shown)
        co_return;
    if (outcome.matched)
        setStep(Step::Choice);
    else
        tell(outcome.failure.isEmpty() ? wrongPin : outcome.failure);
}

QCoro::Task<> PinFlow::checkForAdult(QString pin)
{
    const QPointer<PinFlow> self(this);
    // Held from before the wait, so the unlock goes to the state that checked the PIN even if
    // setState() switches to another meanwhile.
    const QPointer<AppState> state = m_state;
    const CheckOutcome outcome = co_await check(std::move(pin));
    if (!self)
        co_return;
    setBusy(false);
    if (outcome.matched && state) {
        state->setShowAdult(true);
        // The setting is applied regardless; just the signal depends on the page being shown.
        if (m_shown)
            Q_EMIT adultUnlocked();
        co_return;
    }
    tell(outcome.failure.isEmpty() ? wrongPin : outcome.failure);
}

} // namespace orvia
