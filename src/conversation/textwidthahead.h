#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Gives a TextEdit's document the width it will be laid out at before the
// TextEdit reads its text. Declared inside the TextEdit, it is completed before
// it: otherwise the text is laid out once at no width as it is read, and again
// at the item's width.
class TextWidthAhead : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void targetChanged();

private:
    QPointer<QQuickItem> m_target;
};
