import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Confabo.App
import Confabo.OpenRouter
import Confabo.Ui

// The settings window's spending: what the replies received here cost today and
// this month (the local ledger), and what the API key has used and has left (as
// OpenRouter counts it, every program that uses the key included). Both are read
// afresh each time the window is shown.
ColumnLayout {
    id: root

    readonly property alias balance: balance

    spacing: 10

    KeyBalance { id: balance }
    Component.onCompleted: UsageLedger.refresh()

    component Caption: Label {
        Layout.fillWidth: true
        // Wrapped to the form's width rather than widening it.
        Layout.preferredWidth: 1
        wrapMode: Text.WordWrap
        font.pointSize: Qt.application.font.pointSize * 0.85 // qmllint disable
    }
    component Name: Label {
        color: Theme.secondary
    }
    component Amount: Label {
        Layout.fillWidth: true
        color: Theme.primary
    }

    Label {
        text: qsTr("Spending")
        font.pointSize: Qt.application.font.pointSize * 1.1 // qmllint disable
        font.weight: Font.DemiBold
        color: Theme.primary
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 16
        rowSpacing: 6

        Name { text: qsTr("Today") }
        Amount {
            objectName: "spentToday"
            text: UsageLedger.todayText
            Accessible.name: qsTr("Spent today: %1").arg(text)
        }
        Name { text: qsTr("This month") }
        Amount {
            objectName: "spentThisMonth"
            text: UsageLedger.monthText
            Accessible.name: qsTr("Spent this month: %1").arg(text)
        }
        Name { text: qsTr("Used with this key") }
        Amount {
            objectName: "keyUsed"
            text: balance.usedText
            Accessible.name: qsTr("Used with this key: %1").arg(text)
        }
        Name { text: qsTr("Left on this key") }
        Amount {
            objectName: "keyRemaining"
            text: balance.remainingText
            Accessible.name: qsTr("Left on this key: %1").arg(text)
        }
    }

    Caption {
        objectName: "keyBalanceMessage"
        visible: text !== ""
        color: balance.state === KeyBalance.Failed ? Theme.orange : Theme.secondary
        text: balance.message
    }
    Caption {
        objectName: "ledgerProblem"
        visible: text !== ""
        color: Theme.orange
        text: UsageLedger.problem
    }
    Caption {
        color: Theme.secondary
        text: qsTr("Today and this month count the replies received in Confabo on this "
                   + "computer; the key's figures are OpenRouter's.")
    }
}
