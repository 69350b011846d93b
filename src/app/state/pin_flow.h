#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

Q_MOC_INCLUDE("state/app_state.h")

namespace orvia {

class AppState;

// The steps of the parental PIN: creating one (a PIN entered twice, which
// must match; adult content goes off), managing it (the current PIN first,
// then the choice to change or remove it), and switching adult content on
// behind the PIN. The holder shows a PIN dialog while `step` asks for one
// (promptTitle, promptText) and the choice while it is Choice, and hands the
// answers back through enter() and cancel().
//
// The flow speaks (errorText, the result signals) only while its holder is
// shown; a PIN entered after the holder was hidden ends a create or manage
// flow without storing or checking anything. GUI thread only.
class PinFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvia::AppState* state READ state WRITE setState NOTIFY stateChanged REQUIRED FINAL)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged FINAL)
    Q_PROPERTY(Step step READ step NOTIFY stepChanged FINAL)
    // The PIN dialog of the current step; empty text: no message under the title.
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY stepChanged FINAL)
    Q_PROPERTY(QString promptText READ promptText NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged FINAL)

public:
    // QML reads them as PinFlow.Idle and so on.
    enum class Step { Idle, NewPin, RepeatPin, CurrentPin, Choice, AdultPin };
    Q_ENUM(Step)

    explicit PinFlow(QObject* parent = nullptr);

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    Step step() const { return m_step; }
    QString promptTitle() const;
    QString promptText() const;
    bool asksPin() const;
    bool busy() const { return m_busy; }
    const QString& errorText() const { return m_errorText; }

    // Each starts from Idle and does nothing while another step or a store runs.
    Q_INVOKABLE void create();
    Q_INVOKABLE void manage();
    // What the settings row starts: create without a stored PIN, else manage.
    Q_INVOKABLE void createOrManage();
    // Off, or on without a stored PIN, happens at once; otherwise asks for the PIN.
    Q_INVOKABLE void requestAdult(bool adult);

    // The four digits for the step that asked for them.
    Q_INVOKABLE void enter(const QString& pin);
    // The dialog of the step was dismissed: the flow ends.
    Q_INVOKABLE void cancel();
    // From the choice.
    Q_INVOKABLE void change();
    Q_INVOKABLE void remove();

Q_SIGNALS:
    void stateChanged();
    void shownChanged();
    void stepChanged();
    void busyChanged();
    void errorTextChanged();
    void pinCreated();
    void pinRemoved();
    void adultUnlocked();

private:
    bool startable() const;
    void begin(Step step);
    void setStep(Step step);
    void setBusy(bool busy);
    // Shown only while the holder is.
    void tell(const QString& text);
    void enterRepeated(const QString& pin);
    // Runs operation() as a task of its own, busy meanwhile.
    template <class Operation> void startTask(Operation operation, const QString& what);
    QCoro::Task<> store(std::optional<QString> pin);
    QCoro::Task<> checkCurrent(QString pin);
    QCoro::Task<> checkForAdult(QString pin);
    struct CheckOutcome {
        bool matched = false;
        // The user-facing text when the check itself failed.
        QString failure;
    };
    QCoro::Task<CheckOutcome> check(QString pin);

    QPointer<AppState> m_state;
    bool m_shown = true;
    Step m_step = Step::Idle;
    bool m_busy = false;
    QString m_errorText;
    QString m_firstPin;
};

} // namespace orvia
