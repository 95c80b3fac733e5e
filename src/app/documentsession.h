/*
 * Takes the document and path at construction and offers no setters, so the properties can be
 * CONSTANT and QML needs no change signals.
 */
#pragma once

#include "confabodocument.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One open conversation document: its value, its file and its title.
class DocumentSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Documents are opened by the application")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList botNames READ botNames CONSTANT)
    Q_PROPERTY(QString messages READ messages CONSTANT)

public:
    DocumentSession(ConfaboDocument document, QString filePath, QObject *parent = nullptr);

    // The reference points into the session, so a caller that may outlive it needs its own copy.
    const ConfaboDocument &document() const { return m_document; }
    QString filePath() const { return m_filePath; }
    QString title() const;
    QStringList botNames() const;
    QString messages() const { return m_document.messages; }

private:
    ConfaboDocument m_document;
    QString m_filePath;
};
