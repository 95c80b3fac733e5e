#include "apptranslator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QString AppTranslator::catalogueFolder()
{
    return QStringLiteral(":/i18n");
}

QString AppTranslator::install(const QLocale &locale)
{
    QCoreApplication *app = QCoreApplication::instance();
    auto *own = new QTranslator(app);
    if (!own->load(locale, QStringLiteral("confabo"), QStringLiteral("_"), catalogueFolder())) {
        // English is the source language; its catalogue holds only the plural
        // forms ("%n second(s)" reads "1 second", "60 seconds").
        if (own->load(QStringLiteral("confabo_en"), catalogueFolder()))
            QCoreApplication::installTranslator(own);
        else
            delete own;
        return {};
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts (the standard buttons of its dialogs) when the distribution
    // ships them; without them those few stay English.
    auto *qt = new QTranslator(app);
    if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return QFileInfo(own->filePath()).completeBaseName().section(u'_', 1);
}
