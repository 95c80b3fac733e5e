#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "bot.h"

class BotLibraryModel;

// The bots window's actions and its selection. The selection is a bot's id, so
// it follows the bot while renames move its row; it is kept pointing at a bot
// of the library while bots come and go. Nothing is saved here: the library
// saves its own edits.
class BotsViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(BotLibraryModel *library READ library WRITE setLibrary NOTIFY libraryChanged)
    // Upper-case UUID text, or empty for no selection.
    Q_PROPERTY(
        QString selectedBotId READ selectedBotId WRITE setSelectedBotId NOTIFY selectionChanged)
    // The selected bot's row in the library, or -1.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectedRowChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedRowChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY canDeleteChanged)
    // A deletion made in this view can be taken back.
    Q_PROPERTY(bool canUndoDelete READ canUndoDelete NOTIFY canUndoDeleteChanged)

public:
    explicit BotsViewController(QObject *parent = nullptr);

    BotLibraryModel *library() const { return m_library; }
    void setLibrary(BotLibraryModel *library);

    QString selectedBotId() const { return m_selectedBotId; }
    void setSelectedBotId(const QString &botId);
    int selectedRow() const;
    bool hasSelection() const { return selectedRow() >= 0; }
    bool canDelete() const;
    bool canUndoDelete() const { return !m_deletedBatches.isEmpty(); }

    // Selects the bot at this row; none for a row outside the list.
    Q_INVOKABLE void selectRow(int row);
    // The view came on screen: select the first bot when nothing is selected.
    Q_INVOKABLE void viewShown();
    Q_INVOKABLE void addBot();
    Q_INVOKABLE void duplicateBot(const QString &botId);
    // Deletes the bot unless it is the library's last, then selects the first remaining one.
    Q_INVOKABLE void deleteBot(const QString &botId);
    // The list's delete command for bots named by id, as its Delete key and menu give
    // them, unless the library holds fewer than two.
    Q_INVOKABLE void deleteListedBots(const QStringList &botIds);
    // Brings back the bots of the last deletion, with their ids, and selects them.
    Q_INVOKABLE void undoDelete();

signals:
    void libraryChanged();
    void selectionChanged();
    void selectedRowChanged();
    void canDeleteChanged();
    void canUndoDeleteChanged();

private:
    void countChanged();
    QString idAt(int row) const;
    // Removes these bots and remembers them for undo.
    void remove(const QStringList &botIds);

    QPointer<BotLibraryModel> m_library;
    QString m_selectedBotId;
    bool m_couldDelete = false;
    QList<QList<Bot>> m_deletedBatches;
};
