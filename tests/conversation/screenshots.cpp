// Draws message rows and the progress row in the dark and the light scheme at
// 100 % and 160 %, as written and formatted, into PNG files, to look at:
// conversation_screenshots [DIR [TRANSCRIPT-FILE]]
#include "livedocument.h"
#include "preferences.h"
#include "theme.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules register only when their plugins are imported by name; without
// these the imports in the scene would fail.
Q_IMPORT_QML_PLUGIN(Confabo_ConversationPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_DocumentPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Confabo_UiPlugin)

namespace {

// The root is as tall as its column, so the window can take its size from the content. The
// objectName is what main uses to find the model and switch its formatting.
const char scene[] = R"(
import QtQuick
import Confabo.Document
import Confabo.Conversation
import Confabo.Ui

Rectangle {
    id: root
    required property LiveDocument document
    width: 640
    height: column.height
    color: Theme.background
    MessageListModel {
        id: messages
        objectName: "messages"
        document: root.document
    }
    Column {
        id: column
        width: parent.width
        Repeater {
            model: messages
            delegate: MessageView {
                required firstPiece
                required lastPiece
                required afterBlankLine
                required pieceKind
                required codeLanguage
                required property int messageIndex
                width: column.width
                // The last message offers Retry, as after a failed turn.
                showRetry: lastPiece && messageIndex === messages.count - 1
            }
        }
        LoadingView {}
    }
}
)";

// One sample of many kinds of row: inline markup, lists, fenced and indented code, a table, a
// quote, a rule and an error with a detail line. The odd spaces and the raw tag show whether text
// is kept as written.
const char transcript[] =
    "User: Can you show me some **Markdown**?\n\n"
    "Assistant: # A heading stays literal\n"
    "Here is *emphasis*, **strong**, ~~struck~~, `code span` and a [link](https://qt.io).\n"
    "- list items stay\n- as they are\n\n"
    "```cpp\nint main() { return 0; }\n```\n"
    "Spaces:  two,   three. <b>not bold</b> & https://example.com/path.\n\n"
    "Line with `code`\n   indented line after code\n"
    "2. item with `x`\n   - nested\n\n"
    "| Column | Right |\n|:--|--:|\n| a | 1 |\n| `b` | 22 |\n\n"
    "> A quote with **bold**\n\n- [x] done\n- [ ] open\n\n---\n\n"
    "    indented code, a long line that runs wider than the window can show so that it scrolls\n\n"
    "User: Thanks!\n\nError: API error: 429 - rate limited\n  detail line";

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    // Set before the application and Preferences exist, so that the font sizes chosen below go to
    // a temporary folder and not to the settings of whoever runs this.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(view.engine());
    // The scene comes from the string above; the URL only names it in error messages and serves as
    // the base for relative paths.
    component.setData(scene, QUrl(QStringLiteral("qrc:/screenshots/Scene.qml")));
    ConfaboDocument value;
    value.messages = QString::fromUtf8(transcript);
    if (argc > 2) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        value.messages = QString::fromUtf8(file.readAll());
    }
    LiveDocument document(value);
    // document is a required property, so it has to be given at creation; setting it afterwards
    // would be too late and the creation would fail.
    auto *root = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("document"), QVariant::fromValue(&document)}}));
    if (!root) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    view.setContent(component.url(), &component, root);
    // The window follows the root item, so a grab covers every row however tall the transcript
    // makes the column.
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.show();

    auto *messages = root->findChild<QObject *>(QStringLiteral("messages"));
    // Two renderings, two schemes and two font sizes make eight images from the same scene, which
    // is changed in place rather than built again.
    for (const bool formatted : {false, true}) {
        messages->setProperty("formatted", formatted);
        for (const bool dark : {true, false}) {
            for (const double fontSize : {15.0, 24.0}) {
                Preferences::instance()->setFontSize(fontSize);
                qmlAttachedPropertiesObject<Theme>(&view)->setProperty("dark", dark);
                // The width grows with the font so that lines wrap at about the same places: 640
                // at size 15, 1024 at size 24.
                root->setWidth(640 * fontSize / 15);
                // A new font, width or format sets off bindings and layout that post further
                // events, so a single pass may not settle the scene before it is grabbed.
                for (int i = 0; i < 20; ++i)
                    QCoreApplication::processEvents();
                // Size 24 gives 24 / 15 * 100 = 160, as in messages-formatted-dark-160.png. The
                // name holds all three settings, so no image overwrites another of the same run.
                const QString name = QStringLiteral("messages-%1-%2-%3.png")
                                         .arg(formatted ? u"formatted" : u"written")
                                         .arg(dark ? u"dark" : u"light")
                                         .arg(int(fontSize / 15 * 100));
                const QImage image = view.grabWindow();
                // The folder is not created here, so a missing one makes the first save fail and
                // ends the run with status 1.
                if (!image.save(out.filePath(name)))
                    return 1;
                qInfo().noquote() << out.filePath(name) << image.size();
            }
        }
    }
    return 0;
}
