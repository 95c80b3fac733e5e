#pragma once

#include <QString>

// What one argument or handed-over URI names: an absolute local path, or why it
// is refused. Only local files open: a web address is not downloaded, and is not
// taken for a relative path either.
struct LocalFile {
    QString path;  // absolute; empty when refused
    QString error; // for the person, when refused
};

// `argument`: a path (relative ones against the working folder) or a URL;
// file:// URLs may name the host as "localhost".
LocalFile localFileOf(const QString &argument);
