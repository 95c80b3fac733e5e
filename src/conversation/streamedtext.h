#pragma once

#include "streamedblocks.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// A reply's text while it streams in, as rows of whole lines: the rows above
// the last never change again, so a view lays out only the last as text comes.
// Formatted, rows close between Markdown blocks where they can, and such a row
// also comes formatted: as rich text, or as a code block's code and language;
// the open row is always plain.
class StreamedText : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each conversation has its own.")
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
    // Rows are still there after a clear, being let go of: the view that shows
    // them stays, hidden, until they are gone.
    Q_PROPERTY(bool lettingGo READ isLettingGo NOTIFY lettingGoChanged)

public:
    enum Roles {
        TextRole =
            Qt::UserRole + 1, // "rowText": the row's lines, without the line break after them
        RichTextRole,         // "rowRichText": a closed row's blocks formatted, or empty
        IsCodeRole,           // "rowIsCode": a closed row that is a code block fenced at the margin
        CodeRole,             // "rowCode": a code row's code, without its fences
        LanguageRole,         // "rowLanguage": a code row's language, or empty
    };

    // The last row is closed at a line break once it is this long. Every frame
    // draws the open row anew, so it is kept short: about a paragraph.
    static constexpr qsizetype rowLength = 1024;
    // A longer line is closed at a space short of this length.
    static constexpr qsizetype longestRow = 3072;

    // Rows let go of at each step after a clear. Destroying a long reply's
    // thousand rows at once would hold up the frame that shows it landed.
    static constexpr int rowsLetGoAtOnce = 96;

    explicit StreamedText(QObject *parent = nullptr);

    // Set before a reply's first text.
    void setFormatted(bool formatted) { m_formatted = formatted; }
    void append(QStringView text);
    // Empties the text at once; the rows go a few at a time, one step per frame.
    void clear();
    // Everything appended since the last clear.
    Q_INVOKABLE QString text() const;
    bool isEmpty() const { return m_rows.isEmpty() || m_lettingGo; }
    bool isLettingGo() const { return m_lettingGo; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void isEmptyChanged();
    void lettingGoChanged();

private:
    struct Closed {
        QString text;
        StreamedBlocks::StreamedBlock format;
    };
    QList<Closed> closeRows(QStringView open);
    void letGoOfSome();
    void letGoOfAll();

    QList<QString> m_rows; // each closed row keeps the line break (or space) it ended at
    QList<StreamedBlocks::StreamedBlock> m_richRows; // beside m_rows; empty for a plain row
    bool m_formatted = false;
    bool m_lettingGo = false; // the rows left are a cleared text's
    int m_closedRows = 0;     // rows closed; all but the last, or all while one closes
    QTimer m_letGo;
};
