#pragma once

#include "confabodocument.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QIODevice;

// A conversation as a document to hand to someone: Markdown, a self-contained
// HTML page, or a PDF. The writers read a copy of the document and never touch
// the one a window shows.
enum class ExportFormat { Markdown, Html, Pdf };

// "markdown", "html" or "pdf", as the command line names them.
std::optional<ExportFormat> exportFormatNamed(QStringView name);
// The file name suffix of the format, without the dot.
QString exportSuffix(ExportFormat format);

// A message role as the exports head its turn, in the reader's language.
QString exportSpeaker(const QString &role);

// How a long export reports and is stopped: progress in [0, 1], called from the
// writer's thread; cancelled is asked between messages and pages.
struct ExportControl {
    std::function<void(double)> progress;
    std::function<bool()> cancelled;

    bool isCancelled() const { return cancelled && cancelled(); }
    void report(double done) const
    {
        if (progress)
            progress(done);
    }
};

// Each writer returns false when it was cancelled or the device refused the bytes.
// title heads the document (the conversation's file name).
bool writeMarkdown(const ConfaboDocument &document, const QString &title, QIODevice &device,
                   const ExportControl &control = {});
bool writeHtml(const ConfaboDocument &document, const QString &title, QIODevice &device,
               const ExportControl &control = {});
bool writePdf(const ConfaboDocument &document, const QString &title, QIODevice &device,
              const ExportControl &control = {});

// Writes the export to path, replacing it whole (a cancelled or failed export
// leaves what was there). The error in words, or nothing on success; a cancelled
// export gives an empty error.
std::optional<QString> exportToFile(const ConfaboDocument &document, const QString &title,
                                    ExportFormat format, const QString &path,
                                    const ExportControl &control = {});
