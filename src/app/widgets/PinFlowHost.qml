pragma ComponentBehavior: Bound
import QtQuick
import Orvia

// Shows what a PinFlow asks for and tells: the PIN dialog of each step that
// wants one (above `host`), and its messages as toasts. The flow counts as
// shown while `host` is visible. The choice step is the holder's to show.
QtObject {
    id: root

    required property Item host

    // The flow has reached its Choice step.
    signal choiceRequested()

    readonly property PinFlow flow: PinFlow {
        state: AppState
        shown: root.host.visible

        onStepChanged: {
            if (root.flow.step === PinFlow.Choice)
                root.choiceRequested();
            else if (root.flow.step !== PinFlow.Idle)
                (root.dialog.createObject(root.host, {
                    step: root.flow.step,
                    title: root.flow.promptTitle,
                    text: root.flow.promptText
                }) as PinDialog).open();
        }
        onErrorTextChanged: {
            if (root.flow.errorText.length > 0)
                Toasts.show(root.flow.errorText, 0);
        }
        onPinCreated: Toasts.show("Aile PIN'i oluşturuldu", 0)
        onPinRemoved: Toasts.show("Aile PIN'i kaldırıldı", 0)
    }

    readonly property Component dialog: Component {
        PinDialog {
            id: pinDialog

            // The step the dialog answers; one that is no longer current
            // (the flow went on or ended meanwhile) is answered by nobody.
            required property int step

            onFinished: (answer) => {
                if (root.flow.step === pinDialog.step) {
                    if (answer === null)
                        root.flow.cancel();
                    else
                        root.flow.enter(answer);
                }
                pinDialog.destroy();
            }
        }
    }
}
