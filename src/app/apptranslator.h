#pragma once

#include <QLocale>
#include <QString>

// Loads the app's own messages and Qt's for the desktop's language into the
// running application, before any window or QML engine exists.
class AppTranslator {
public:
    // The language of `locale` with its fallbacks (de_AT, then de); returns the
    // language whose catalogue was found, or an empty string for English.
    static QString install(const QLocale &locale = QLocale());
    // Where the compiled catalogues live inside the binary.
    static QString catalogueFolder();
};
