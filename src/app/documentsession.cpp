/*
 * Derives the title and bot names from the stored document and path at each call, without reading
 * the file.
 */
#include "documentsession.h"

#include <QFileInfo>

DocumentSession::DocumentSession(ConfaboDocument document, QString filePath, QObject *parent)
    : QObject(parent), m_document(std::move(document)), m_filePath(std::move(filePath))
{
}

QString DocumentSession::title() const
{
    // The path /notes/a.txt gives the title a.txt.
    return m_filePath.isEmpty() ? tr("Untitled") : QFileInfo(m_filePath).fileName();
}

QStringList DocumentSession::botNames() const
{
    QStringList names;
    for (const BotSnapshot &bot : m_document.bots)
        names.append(bot.name);
    return names;
}
