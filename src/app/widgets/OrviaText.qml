pragma ComponentBehavior: Bound
import QtQuick

// A text as users read it: plain text always (texts from servers and users are
// shown as they are, never read as markup), and exposed to assistive
// technology as a label or, with heading set, as a heading. A text that only
// repeats the name of the control around it sets Accessible.ignored.
Text {
    id: root

    property bool heading: false

    textFormat: Text.PlainText
    Accessible.role: root.heading ? Accessible.Heading : Accessible.StaticText
    Accessible.name: root.text
}
