#pragma once

#include <QColor>
#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

// What message rows need from C++ besides their model data: the final look of
// rendered text, the fixed-pitch family for error bodies, and opening links.
class MessageText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    explicit MessageText(QObject *parent = nullptr);

    static QString monospaceFamily();

    // Rendered text (the model's richText) with its link colour, line spacing, code
    // band and quote colour.
    Q_INVOKABLE static QString styled(const QString &richText, const QColor &linkColor,
                                      double lineSpacing, const QColor &codeBackground = {},
                                      const QColor &quoteColor = {});

    // The rich text reader gives a line break the format of the character before
    // it, and Qt Quick paints a line break's background across the whole next
    // line: a code span that ends a line would band the line after it. Clears
    // such backgrounds; call it whenever the view's text was set.
    Q_INVOKABLE static void clearLineBreakBackgrounds(QQuickTextDocument *document);
    static void clearLineBreakBackgrounds(QTextDocument *document);

    // Sets the spacing between lines of every block that `styled` spaced, in place:
    // a zoom changes it this way rather than reading the whole text again. Leaves
    // the document untouched when it already has that spacing.
    Q_INVOKABLE static void setLineSpacing(QQuickTextDocument *document, double lineSpacing);
    static void setLineSpacing(QTextDocument *document, double lineSpacing);

    // Lists of formatted text step in by `width` a level rather than Qt's 40 px,
    // so that a nested list starts below its item's text. Call it with the text.
    Q_INVOKABLE static void setIndentWidth(QQuickTextDocument *document, double width);

    // Opens an http, https or mailto link with the desktop; refuses any other.
    Q_INVOKABLE static bool openLink(const QString &url);
};
