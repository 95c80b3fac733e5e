/*
 * Declares four Qt Test classes whose private slots run as test cases in the order they are
 * declared. A slot ending in _data runs first and fills the rows for the slot of the same name
 * without that suffix, so renaming one of a pair means renaming both.
 */
#pragma once

#include <QObject>

class MarkdownRendererTest : public QObject {
    Q_OBJECT
private slots:
    void renders_data();
    void renders();
    void whitespaceSurvivesRichText_data();
    void whitespaceSurvivesRichText();
    /* Without a _data partner, this slot runs once, with no rows. */
    void styleSetsLinkColourAndLineSpacing();
    void allowedLinks_data();
    void allowedLinks();
    void pathologicalInputKeepsText_data();
    void pathologicalInputKeepsText();
    void parsersKeepTheirOwnTables();
};

class MessageListModelTest : public QObject {
    Q_OBJECT
private slots:
    void updatesInPlace_data();
    void updatesInPlace();
    void unchangedRowsKeepIdAndRenderedText();
    void growingTranscriptMatchesFullParse_data();
    void growingTranscriptMatchesFullParse();
    void rolesAndCount();
};

class ThemeAndSymbolsTest : public QObject {
    Q_OBJECT
private slots:
    void textIsReadable_data();
    void textIsReadable();
    void everySymbolDraws_data();
    void everySymbolDraws();
    void filledSymbolsAreLayered();
    void linksOpenOnlyForAllowedSchemes();
};

class CommonMarkConformanceTest : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void exceptionsNameExamples();
};
