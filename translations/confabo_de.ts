<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AnswerError</name>
    <message>
        <source>Check the API key in Settings.</source>
        <translation>Prüfen Sie den API-Schlüssel in den Einstellungen.</translation>
    </message>
    <message>
        <source>Add credits at %1</source>
        <translation>Guthaben aufladen unter %1</translation>
    </message>
    <message numerus="yes">
        <source>Try again in %n s.</source>
        <translation>
            <numerusform>Versuchen Sie es in %n s erneut.</numerusform>
            <numerusform>Versuchen Sie es in %n s erneut.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> … (%Ln more character(s) left out)</source>
        <translation>
            <numerusform> … (%Ln weiteres Zeichen ausgelassen)</numerusform>
            <numerusform> … (%Ln weitere Zeichen ausgelassen)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>no reason given</source>
        <translation>kein Grund angegeben</translation>
    </message>
    <message>
        <source>%1 (flagged: &quot;%2&quot;)</source>
        <translation>%1 (beanstandet: „%2“)</translation>
    </message>
</context>
<context>
    <name>ApiEndpoint</name>
    <message>
        <source>the OpenRouter base URL &quot;%1&quot; is refused: %2</source>
        <translation>Die OpenRouter-Basisadresse „%1“ wird abgelehnt: %2</translation>
    </message>
    <message>
        <source>it is not an absolute http or https URL</source>
        <translation>sie ist keine absolute http- oder https-Adresse</translation>
    </message>
    <message>
        <source>it must not have a query or a fragment</source>
        <translation>sie darf weder Abfrage noch Fragment enthalten</translation>
    </message>
    <message>
        <source>the API key is only sent over https, or over http to this computer (127.0.0.1, ::1, localhost)</source>
        <translation>der API-Schlüssel wird nur über https gesendet, oder über http an diesen Computer (127.0.0.1, ::1, localhost)</translation>
    </message>
    <message>
        <source>only https URLs are accepted</source>
        <translation>nur https-Adressen werden angenommen</translation>
    </message>
    <message>
        <source>the API key contains a line break or another control character; enter it again in Settings</source>
        <translation>der API-Schlüssel enthält einen Zeilenumbruch oder ein anderes Steuerzeichen; geben Sie ihn in den Einstellungen erneut ein</translation>
    </message>
</context>
<context>
    <name>ApiError</name>
    <message>
        <source>API error: %1</source>
        <translation>API-Fehler: %1</translation>
    </message>
    <message>
        <source>Provider error: %1</source>
        <translation>Anbieterfehler: %1</translation>
    </message>
    <message>
        <source>All providers failed (%1). Last error: %2</source>
        <translation>Alle Anbieter sind gescheitert (%1). Letzter Fehler: %2</translation>
    </message>
    <message>
        <source>Your message was flagged by moderation: %1</source>
        <translation>Ihre Nachricht wurde von der Moderation beanstandet: %1</translation>
    </message>
    <message>
        <source>Empty response from API</source>
        <translation>Leere Antwort der API</translation>
    </message>
    <message>
        <source>Set your API key in Settings</source>
        <translation>Legen Sie Ihren API-Schlüssel in den Einstellungen fest</translation>
    </message>
</context>
<context>
    <name>AppCommands</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Se&amp;ttings...</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>&amp;Reset Zoom</source>
        <translation>&amp;Originalgröße</translation>
    </message>
    <message>
        <source>Manage Bots...</source>
        <translation>Bots verwalten …</translation>
    </message>
    <message>
        <source>F&amp;ind in Conversations...</source>
        <translation>In Unterhaltungen suc&amp;hen …</translation>
    </message>
</context>
<context>
    <name>AppMenuBar</name>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter …</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren …</translation>
    </message>
</context>
<context>
    <name>AtomicWrite</name>
    <message>
        <source>No space left on device</source>
        <translation>Kein Speicherplatz mehr auf dem Gerät</translation>
    </message>
    <message>
        <source>The disk quota is used up</source>
        <translation>Das Speicherkontingent ist aufgebraucht</translation>
    </message>
    <message>
        <source>The disk is read-only</source>
        <translation>Das Laufwerk ist schreibgeschützt</translation>
    </message>
    <message>
        <source>The folder is read-only</source>
        <translation>Der Ordner ist schreibgeschützt</translation>
    </message>
    <message>
        <source>The folder no longer exists</source>
        <translation>Den Ordner gibt es nicht mehr</translation>
    </message>
    <message>
        <source>The disk reported an input/output error</source>
        <translation>Das Laufwerk meldet einen Ein-/Ausgabefehler</translation>
    </message>
</context>
<context>
    <name>BotDetailController</name>
    <message>
        <source>Copied to clipboard</source>
        <translation>In die Zwischenablage kopiert</translation>
    </message>
    <message>
        <source>Set API key in Settings</source>
        <translation>API-Schlüssel in den Einstellungen festlegen</translation>
    </message>
    <message>
        <source>%1 context · %2 in · %3 out per 1M tokens</source>
        <translation>%1 Kontext · %2 Eingabe · %3 Ausgabe pro 1 Mio. Token</translation>
    </message>
    <message>
        <source>The model catalogue is empty</source>
        <translation>Der Modellkatalog ist leer</translation>
    </message>
</context>
<context>
    <name>BotDetailView</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Model Info</source>
        <translation>Modellinformationen</translation>
    </message>
    <message>
        <source>Context</source>
        <translation>Kontext</translation>
    </message>
    <message>
        <source>Input price</source>
        <translation>Eingabepreis</translation>
    </message>
    <message>
        <source>%1 / 1M tokens</source>
        <translation>%1 / 1 Mio. Token</translation>
    </message>
    <message>
        <source>Output price</source>
        <translation>Ausgabepreis</translation>
    </message>
    <message>
        <source>System Prompt</source>
        <translation>Systemanweisung</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Export to Clipboard</source>
        <translation>In die Zwischenablage exportieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>BotList</name>
    <message>
        <source>Bots</source>
        <translation>Bots</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>BotPicker</name>
    <message>
        <source>Bot</source>
        <translation>Bot</translation>
    </message>
</context>
<context>
    <name>BotsMenu</name>
    <message>
        <source>&amp;Bots</source>
        <translation>B&amp;ots</translation>
    </message>
</context>
<context>
    <name>BotsView</name>
    <message>
        <source>Add Bot</source>
        <translation>Bot hinzufügen</translation>
    </message>
</context>
<context>
    <name>BotsViewController</name>
    <message>
        <source>New Bot</source>
        <translation>Neuer Bot</translation>
    </message>
    <message>
        <source>%1 Copy</source>
        <translation>%1 Kopie</translation>
    </message>
</context>
<context>
    <name>BotsWindow</name>
    <message>
        <source>Bots</source>
        <translation>Bots</translation>
    </message>
</context>
<context>
    <name>BotsWindowMenuBar</name>
    <message>
        <source>&amp;Undo Delete</source>
        <translation>Löschen &amp;widerrufen</translation>
    </message>
</context>
<context>
    <name>BottomBar</name>
    <message>
        <source>No API key set</source>
        <translation>Kein API-Schlüssel festgelegt</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>ChatReply</name>
    <message>
        <source>The model sent an empty reply: it reached its output limit, and may have used its whole budget on reasoning.</source>
        <translation>Das Modell hat eine leere Antwort gesendet: Es hat seine Ausgabegrenze erreicht und womöglich sein ganzes Budget für das Nachdenken verbraucht.</translation>
    </message>
    <message>
        <source>The model sent an empty reply.</source>
        <translation>Das Modell hat eine leere Antwort gesendet.</translation>
    </message>
    <message>
        <source>The reply above was cut off at the model&apos;s output limit.</source>
        <translation>Die Antwort oben wurde an der Ausgabegrenze des Modells abgeschnitten.</translation>
    </message>
</context>
<context>
    <name>ChatService</name>
    <message>
        <source>Network error: the request was cancelled</source>
        <translation>Netzwerkfehler: Die Anfrage wurde abgebrochen</translation>
    </message>
    <message>
        <source>Invalid response</source>
        <translation>Ungültige Antwort</translation>
    </message>
    <message>
        <source>Provider error</source>
        <translation>Anbieterfehler</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Network error: the reply broke off before its end</source>
        <translation>Netzwerkfehler: Die Antwort brach vor ihrem Ende ab</translation>
    </message>
</context>
<context>
    <name>ClosePrompt</name>
    <message>
        <source>Save changes to “%1”?</source>
        <translation>Änderungen an „%1“ speichern?</translation>
    </message>
    <message>
        <source>If you don’t save, this conversation will be lost.</source>
        <translation>Wenn Sie nicht speichern, geht diese Unterhaltung verloren.</translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation>Nicht speichern</translation>
    </message>
</context>
<context>
    <name>CodeBlock</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy code</source>
        <translation>Code kopieren</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Chat with language models through OpenRouter.</source>
        <translation>Mit Sprachmodellen über OpenRouter chatten.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Open a new, untitled conversation window.</source>
        <translation>Ein neues, unbenanntes Unterhaltungsfenster öffnen.</translation>
    </message>
    <message>
        <source>Conversations to open (paths or file:// URLs).</source>
        <translation>Zu öffnende Unterhaltungen (Pfade oder file://-Adressen).</translation>
    </message>
    <message>
        <source>Try &apos;confabo --help&apos;.</source>
        <translation>Versuchen Sie &apos;confabo --help&apos;.</translation>
    </message>
    <message>
        <source>[FILE...]</source>
        <translation>[DATEI...]</translation>
    </message>
</context>
<context>
    <name>ContentView</name>
    <message>
        <source>Copied to clipboard</source>
        <translation>In die Zwischenablage kopiert</translation>
    </message>
</context>
<context>
    <name>Conversation</name>
    <message>
        <source>The reply was stopped before the model finished it.</source>
        <translation>Die Antwort wurde angehalten, bevor das Modell sie beendet hatte.</translation>
    </message>
</context>
<context>
    <name>ConversationExport</name>
    <message>
        <source>No file was named.</source>
        <translation>Es wurde keine Datei angegeben.</translation>
    </message>
    <message>
        <source>“%1” is this conversation’s own file. Choose another name for the export.</source>
        <translation>„%1“ ist die Datei dieser Unterhaltung selbst. Wählen Sie einen anderen Namen für den Export.</translation>
    </message>
    <message>
        <source>“%1” is open in another window. Choose another name for the export.</source>
        <translation>„%1“ ist in einem anderen Fenster geöffnet. Wählen Sie einen anderen Namen für den Export.</translation>
    </message>
    <message>
        <source>The conversation could not be exported to “%1”: %2.</source>
        <translation>Die Unterhaltung konnte nicht nach „%1“ exportiert werden: %2.</translation>
    </message>
</context>
<context>
    <name>ConversationSearch</name>
    <message>
        <source>It isn’t a conversation or a text file.</source>
        <translation>Sie ist weder eine Unterhaltung noch eine Textdatei.</translation>
    </message>
    <message>
        <source>It is a damaged conversation: %1.</source>
        <translation>Sie ist eine beschädigte Unterhaltung: %1.</translation>
    </message>
    <message>
        <source>It is a folder.</source>
        <translation>Sie ist ein Ordner.</translation>
    </message>
    <message>
        <source>It couldn’t be opened: %1</source>
        <translation>Sie konnte nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>It couldn’t be read: %1</source>
        <translation>Sie konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>It kept changing while it was read.</source>
        <translation>Sie hat sich beim Lesen ständig geändert.</translation>
    </message>
</context>
<context>
    <name>ConversationSearchModel</name>
    <message>
        <source>1 more match in this file</source>
        <translation>1 weiterer Treffer in dieser Datei</translation>
    </message>
    <message>
        <source>%1 more matches in this file</source>
        <translation>%1 weitere Treffer in dieser Datei</translation>
    </message>
</context>
<context>
    <name>ConversationSearchWindow</name>
    <message>
        <source>Find in Conversations</source>
        <translation>In Unterhaltungen suchen</translation>
    </message>
    <message>
        <source>Search all conversations</source>
        <translation>Alle Unterhaltungen durchsuchen</translation>
    </message>
    <message>
        <source>Text to find in conversations</source>
        <translation>In Unterhaltungen zu suchender Text</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Ganze Wörter</translation>
    </message>
    <message>
        <source>Type to search the recent conversations and the folders above.</source>
        <translation>Tippen Sie, um die zuletzt geöffneten Unterhaltungen und die Ordner oben zu durchsuchen.</translation>
    </message>
    <message>
        <source>Searching… 1 file read</source>
        <translation>Suche … 1 Datei gelesen</translation>
    </message>
    <message>
        <source>Searching… %1 files read</source>
        <translation>Suche … %1 Dateien gelesen</translation>
    </message>
    <message>
        <source>No matches in 1 file.</source>
        <translation>Keine Treffer in 1 Datei.</translation>
    </message>
    <message>
        <source>No matches in %1 files.</source>
        <translation>Keine Treffer in %1 Dateien.</translation>
    </message>
    <message>
        <source>%1 in %2.</source>
        <translation>%1 in %2.</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 Treffer</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>Matches</source>
        <translation>Treffer</translation>
    </message>
    <message>
        <source>Search Again</source>
        <translation>Erneut suchen</translation>
    </message>
</context>
<context>
    <name>DocumentSession</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Untitled %1</source>
        <translation>Unbenannt %1</translation>
    </message>
    <message>
        <source>An unsaved conversation from an earlier session couldn’t be recovered: %1 It was kept in “%2”.</source>
        <translation>Eine nicht gespeicherte Unterhaltung aus einer früheren Sitzung konnte nicht wiederhergestellt werden: %1 Sie wurde in „%2“ aufbewahrt.</translation>
    </message>
    <message>
        <source>Reloaded: the file was changed by another program</source>
        <translation>Neu geladen: Die Datei wurde von einem anderen Programm geändert</translation>
    </message>
    <message>
        <source>The file changed on disk</source>
        <translation>Die Datei wurde auf dem Datenträger geändert</translation>
    </message>
    <message>
        <source>The file was deleted. Nothing is saved until you choose Save.</source>
        <translation>Die Datei wurde gelöscht. Nichts wird gespeichert, bis Sie „Speichern“ wählen.</translation>
    </message>
    <message>
        <source>This file isn’t a conversation; it was opened as text. Saving asks for a new name and leaves the file as it is.</source>
        <translation>Diese Datei ist keine Unterhaltung; sie wurde als Text geöffnet. Beim Speichern wird nach einem neuen Namen gefragt, die Datei bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>This conversation file is damaged (%1); it was opened as text. Saving asks for a new name and leaves the file as it is.</source>
        <translation>Diese Unterhaltungsdatei ist beschädigt (%1); sie wurde als Text geöffnet. Beim Speichern wird nach einem neuen Namen gefragt, die Datei bleibt, wie sie ist.</translation>
    </message>
    <message>
        <source>The file changed on disk.</source>
        <translation>Die Datei wurde auf dem Datenträger geändert.</translation>
    </message>
    <message>
        <source>“%1” is open in another window. Close that window first, or choose another name.</source>
        <translation>„%1“ ist in einem anderen Fenster geöffnet. Schließen Sie zuerst dieses Fenster oder wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>%1 (from %2)</source>
        <extracomment>A new conversation taken from another one, until it is saved: &quot;Untitled (from a.confabo)&quot;.</extracomment>
        <translation>%1 (aus %2)</translation>
    </message>
</context>
<context>
    <name>EditMenu</name>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles a&amp;uswählen</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen …</translation>
    </message>
    <message>
        <source>Copy Co&amp;nversation</source>
        <translation>U&amp;nterhaltung kopieren</translation>
    </message>
</context>
<context>
    <name>EmptyState</name>
    <message>
        <source>Start a conversation</source>
        <translation>Beginnen Sie eine Unterhaltung</translation>
    </message>
    <message>
        <source>No bots configured</source>
        <translation>Keine Bots eingerichtet</translation>
    </message>
</context>
<context>
    <name>ExportCommand</name>
    <message>
        <source>Write the conversation FILE to OUTPUT as markdown, html or pdf, and exit. Needs no display and opens no window.</source>
        <translation>Schreibt die Unterhaltung FILE als markdown, html oder pdf nach OUTPUT und beendet sich. Braucht keinen Bildschirm und öffnet kein Fenster.</translation>
    </message>
    <message>
        <source>Unknown export format “%1”: use markdown, html or pdf.</source>
        <translation>Unbekanntes Exportformat „%1“: Verwenden Sie markdown, html oder pdf.</translation>
    </message>
    <message>
        <source>--export needs the conversation FILE and the OUTPUT to write.</source>
        <translation>--export braucht die Unterhaltung FILE und die zu schreibende Ausgabe OUTPUT.</translation>
    </message>
    <message>
        <source>Cannot read “%1”: it is a folder.</source>
        <translation>„%1“ kann nicht gelesen werden: Es ist ein Ordner.</translation>
    </message>
    <message>
        <source>“%1” is the conversation itself; choose another OUTPUT.</source>
        <translation>„%1“ ist die Unterhaltung selbst; wählen Sie eine andere Ausgabe (OUTPUT).</translation>
    </message>
    <message>
        <source>Cannot write “%1”: %2</source>
        <translation>„%1“ kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>ExportDialog</name>
    <message>
        <source>Export Conversation</source>
        <translation>Unterhaltung exportieren</translation>
    </message>
    <message>
        <source>Export as:</source>
        <translation>Exportieren als:</translation>
    </message>
    <message>
        <source>Markdown text (.md)</source>
        <translation>Markdown-Text (.md)</translation>
    </message>
    <message>
        <source>HTML page (.html)</source>
        <translation>HTML-Seite (.html)</translation>
    </message>
    <message>
        <source>PDF document (.pdf)</source>
        <translation>PDF-Dokument (.pdf)</translation>
    </message>
    <message>
        <source>Exporting… %1%</source>
        <translation>Wird exportiert … %1 %</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>HTML pages (*.html)</source>
        <translation>HTML-Seiten (*.html)</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF-Dokumente (*.pdf)</translation>
    </message>
    <message>
        <source>Markdown files (*.md)</source>
        <translation>Markdown-Dateien (*.md)</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Replace File?</source>
        <translation>Datei ersetzen?</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>„%1“ ist bereits vorhanden. Möchten Sie die Datei ersetzen?</translation>
    </message>
</context>
<context>
    <name>FileMenu</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
</context>
<context>
    <name>FileNoticeBar</name>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Keep Mine</source>
        <translation>Meine behalten</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter …</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FilePrompt</name>
    <message>
        <source>“%1” couldn’t be saved</source>
        <translation>„%1“ konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Close Without Saving</source>
        <translation>Ohne Speichern schließen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter …</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find in conversation</source>
        <translation>In der Unterhaltung suchen</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>Vorheriger Treffer</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>Nächster Treffer</translation>
    </message>
    <message>
        <source>Close find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
</context>
<context>
    <name>HttpExchange</name>
    <message>
        <source>Network error: the request to %1 was dropped</source>
        <translation>Netzwerkfehler: Die Anfrage an %1 wurde verworfen</translation>
    </message>
    <message>
        <source>the server redirected to %1; the API key is only sent to the configured base URL</source>
        <translation>Der Server hat auf %1 umgeleitet; der API-Schlüssel wird nur an die eingestellte Basisadresse gesendet</translation>
    </message>
    <message>
        <source>Network error: too many redirects from %1</source>
        <translation>Netzwerkfehler: Zu viele Umleitungen von %1</translation>
    </message>
    <message>
        <source>Network error: no whole answer from %1 within %2</source>
        <translation>Netzwerkfehler: Keine vollständige Antwort von %1 innerhalb von %2</translation>
    </message>
    <message>
        <source>Network error: no answer from %1 within %2</source>
        <translation>Netzwerkfehler: Keine Antwort von %1 innerhalb von %2</translation>
    </message>
    <message>
        <source>Network error: the connection to %1 ended without an HTTP answer; the request was not sent again, so it is not paid for twice</source>
        <translation>Netzwerkfehler: Die Verbindung zu %1 endete ohne HTTP-Antwort; die Anfrage wurde nicht erneut gesendet, damit sie nicht doppelt bezahlt wird</translation>
    </message>
    <message>
        <source>Network error talking to %1: %2</source>
        <translation>Netzwerkfehler bei der Verbindung mit %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n Minute</numerusform>
            <numerusform>%n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n Sekunde</numerusform>
            <numerusform>%n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
</context>
<context>
    <name>KeyBalance</name>
    <message>
        <source>Asking…</source>
        <translation>Wird erfragt …</translation>
    </message>
    <message>
        <source>Set your API key above to see what it has used.</source>
        <translation>Geben Sie oben Ihren API-Schlüssel ein, um zu sehen, was er verbraucht hat.</translation>
    </message>
    <message>
        <source>OpenRouter could not be asked about the key: %1</source>
        <translation>OpenRouter konnte nicht nach dem Schlüssel gefragt werden: %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>no limit set</source>
        <translation>kein Limit gesetzt</translation>
    </message>
</context>
<context>
    <name>KeyPageLink</name>
    <message>
        <source>Get your API key from OpenRouter</source>
        <translation>API-Schlüssel bei OpenRouter holen</translation>
    </message>
</context>
<context>
    <name>KeyStatus</name>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 ist keine Zahl</translation>
    </message>
    <message>
        <source>HTTP status %1</source>
        <translation>HTTP-Status %1</translation>
    </message>
    <message>
        <source>no HTTP status</source>
        <translation>kein HTTP-Status</translation>
    </message>
</context>
<context>
    <name>LibraryOpenFailed</name>
    <message>
        <source>Confabo Can’t Start</source>
        <translation>Confabo kann nicht starten</translation>
    </message>
    <message>
        <source>The bot library couldn’t be opened</source>
        <translation>Die Bot-Bibliothek konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Confabo keeps its bots in %1 and can’t run without them. Check that its folder can be made and written to, then start Confabo again.</source>
        <translation>Confabo bewahrt seine Bots in %1 auf und kann ohne sie nicht laufen. Prüfen Sie, ob der Ordner angelegt und beschrieben werden kann, und starten Sie Confabo dann erneut.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>LibrarySaveState</name>
    <message>
        <source>The bot library couldn’t be saved: another program is using it. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: Ein anderes Programm verwendet sie. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
    <message>
        <source>The bot library couldn’t be saved: the folder is read-only. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: Der Ordner ist schreibgeschützt. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
    <message>
        <source>The bot library couldn’t be saved: the file is read-only. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: Die Datei ist schreibgeschützt. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
    <message>
        <source>The bot library couldn’t be saved: its folder is missing and can’t be made. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: Ihr Ordner fehlt und kann nicht angelegt werden. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
    <message>
        <source>The bot library couldn’t be saved: the disk is full. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: Der Datenträger ist voll. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
    <message>
        <source>The bot library couldn’t be saved: the file is damaged. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: Die Datei ist beschädigt. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
    <message>
        <source>The bot library couldn’t be saved: %1. Your changes are kept while Confabo runs.</source>
        <translation>Die Bot-Bibliothek konnte nicht gesichert werden: %1. Ihre Änderungen bleiben erhalten, solange Confabo läuft.</translation>
    </message>
</context>
<context>
    <name>LoadingView</name>
    <message>
        <source>Thinking</source>
        <translation>Denkt nach</translation>
    </message>
</context>
<context>
    <name>LocalFile</name>
    <message>
        <source>“%1” is not a local file: Confabo opens only files on this computer.</source>
        <translation>„%1“ ist keine lokale Datei: Confabo öffnet nur Dateien auf diesem Computer.</translation>
    </message>
</context>
<context>
    <name>MessageField</name>
    <message>
        <source>Message...</source>
        <translation>Nachricht …</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
</context>
<context>
    <name>MessageMenu</name>
    <message>
        <source>Copy Message</source>
        <translation>Nachricht kopieren</translation>
    </message>
    <message>
        <source>Copy Conversation</source>
        <translation>Unterhaltung kopieren</translation>
    </message>
    <message>
        <source>New Conversation From Here</source>
        <translation>Neue Unterhaltung ab hier</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut senden</translation>
    </message>
</context>
<context>
    <name>MessageView</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>Assistent</translation>
    </message>
</context>
<context>
    <name>ModelRow</name>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Loading models...</source>
        <translation>Modelle werden geladen …</translation>
    </message>
    <message>
        <source>Choose a model</source>
        <translation>Modell auswählen</translation>
    </message>
    <message>
        <source>not offered with zero data retention</source>
        <translation>ohne Datenspeicherung nicht angeboten</translation>
    </message>
    <message>
        <source>No model</source>
        <translation>Kein Modell</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>NoBotSelected</name>
    <message>
        <source>No Bot Selected</source>
        <translation>Kein Bot ausgewählt</translation>
    </message>
    <message>
        <source>Select a bot or create a new one.</source>
        <translation>Wählen Sie einen Bot aus oder erstellen Sie einen neuen.</translation>
    </message>
</context>
<context>
    <name>OpenDialog</name>
    <message>
        <source>Open Conversation</source>
        <translation>Unterhaltung öffnen</translation>
    </message>
    <message>
        <source>Conversations (*.confabo)</source>
        <translation>Unterhaltungen (*.confabo)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>OpenFailedPrompt</name>
    <message>
        <source>Could Not Open</source>
        <translation>Öffnen nicht möglich</translation>
    </message>
</context>
<context>
    <name>OpenPathField</name>
    <message>
        <source>There is no file or folder “%1”.</source>
        <translation>Es gibt keine Datei und keinen Ordner „%1“.</translation>
    </message>
    <message>
        <source>“%1” is not a local file.</source>
        <translation>„%1“ ist keine lokale Datei.</translation>
    </message>
    <message>
        <source>Location:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>Type a path, or ~/ for your home folder</source>
        <translation>Einen Pfad eingeben, oder ~/ für den persönlichen Ordner</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ort</translation>
    </message>
</context>
<context>
    <name>OpenRouterModel</name>
    <message>
        <source>free</source>
        <translation>kostenlos</translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Zoom: %1%</source>
        <translation>Zoom: %1 %</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The file “%1” couldn’t be opened because it isn’t in the correct format.</source>
        <translation>Die Datei „%1“ konnte nicht geöffnet werden, da sie nicht das richtige Format hat.</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be opened: %2</source>
        <translation>Die Datei „%1“ konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>The file “%1” couldn’t be read: %2</source>
        <translation>Die Datei „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The document “%1” couldn’t be saved: %2</source>
        <translation>Das Dokument „%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>%1 at byte %2</source>
        <translation>%1 bei Byte %2</translation>
    </message>
    <message>
        <source>it holds no conversation</source>
        <translation>sie enthält keine Unterhaltung</translation>
    </message>
    <message>
        <source>“%1” is missing</source>
        <translation>„%1“ fehlt</translation>
    </message>
    <message>
        <source>a value has the wrong type</source>
        <translation>ein Wert hat den falschen Typ</translation>
    </message>
</context>
<context>
    <name>ReasoningDisclosure</name>
    <message>
        <source>Reasoning</source>
        <translation>Überlegungen</translation>
    </message>
    <message>
        <source>Shown while this window is open; not saved with the conversation.</source>
        <translation>Wird gezeigt, solange dieses Fenster offen ist; nicht mit der Unterhaltung gespeichert.</translation>
    </message>
</context>
<context>
    <name>RecentMenu</name>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;Clear Menu</source>
        <translation>Menü &amp;leeren</translation>
    </message>
</context>
<context>
    <name>ReplacePrompt</name>
    <message>
        <source>Replace File?</source>
        <translation>Datei ersetzen?</translation>
    </message>
    <message>
        <source>“%1” already exists. Do you want to replace it?</source>
        <translation>„%1“ ist bereits vorhanden. Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
</context>
<context>
    <name>ReplyDecoding</name>
    <message>
        <source>The API answered with an error: %1</source>
        <translation>Die API hat mit einem Fehler geantwortet: %1</translation>
    </message>
    <message>
        <source> (code %1)</source>
        <translation> (Code %1)</translation>
    </message>
    <message>
        <source>Could not read the API&apos;s answer: %1.</source>
        <translation>Die Antwort der API konnte nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source> The answer began: %1</source>
        <translation> Die Antwort begann mit: %1</translation>
    </message>
    <message>
        <source>an object</source>
        <translation>ein Objekt</translation>
    </message>
    <message>
        <source>an array</source>
        <translation>eine Liste</translation>
    </message>
    <message>
        <source>a string</source>
        <translation>eine Zeichenkette</translation>
    </message>
    <message>
        <source>an integer</source>
        <translation>eine ganze Zahl</translation>
    </message>
    <message>
        <source>null</source>
        <translation>null</translation>
    </message>
    <message>
        <source>a boolean</source>
        <translation>ein Wahrheitswert</translation>
    </message>
    <message>
        <source>the number %1</source>
        <translation>die Zahl %1</translation>
    </message>
    <message>
        <source>%1 is %2, expected %3</source>
        <translation>%1 ist %2, erwartet wurde %3</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>sie ist leer</translation>
    </message>
    <message>
        <source>it is not valid UTF-8 text</source>
        <translation>sie ist kein gültiger UTF-8-Text</translation>
    </message>
    <message>
        <source>it is not valid JSON</source>
        <translation>sie ist kein gültiges JSON</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>its arrays and objects nest more than %1 levels deep</source>
        <translation>ihre Arrays und Objekte sind mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
</context>
<context>
    <name>ReplyFooter</name>
    <message>
        <source>Retry</source>
        <translation>Erneut senden</translation>
    </message>
    <message>
        <source>Send the conversation again (Ctrl+R)</source>
        <translation>Die Unterhaltung erneut senden (Strg+R)</translation>
    </message>
</context>
<context>
    <name>ReplyPrompt</name>
    <message>
        <source>“%1” is still waiting for a reply</source>
        <translation>„%1“ wartet noch auf eine Antwort</translation>
    </message>
    <message>
        <source>If you quit now, the reply will be lost. If you wait, Confabo saves it and then quits.</source>
        <translation>Wenn Sie jetzt beenden, geht die Antwort verloren. Wenn Sie warten, speichert Confabo sie und beendet sich dann.</translation>
    </message>
    <message>
        <source>If you close now, the reply will be lost. If you wait, Confabo saves it and then closes the window.</source>
        <translation>Wenn Sie jetzt schließen, geht die Antwort verloren. Wenn Sie warten, speichert Confabo sie und schließt dann das Fenster.</translation>
    </message>
    <message>
        <source>Quit Now</source>
        <translation>Jetzt beenden</translation>
    </message>
    <message>
        <source>Close Now</source>
        <translation>Jetzt schließen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Wait for Reply</source>
        <translation>Auf Antwort warten</translation>
    </message>
</context>
<context>
    <name>SearchFolders</name>
    <message>
        <source>Recent conversations, and no folder.</source>
        <translation>Zuletzt geöffnete Unterhaltungen, kein Ordner.</translation>
    </message>
    <message>
        <source>Recent conversations, and:</source>
        <translation>Zuletzt geöffnete Unterhaltungen und:</translation>
    </message>
    <message>
        <source>%1  ×</source>
        <translation>%1  ×</translation>
    </message>
    <message>
        <source>Stop searching %1</source>
        <translation>%1 nicht mehr durchsuchen</translation>
    </message>
    <message>
        <source>Add Folder…</source>
        <translation>Ordner hinzufügen …</translation>
    </message>
    <message>
        <source>Add a folder to search</source>
        <translation>Einen zu durchsuchenden Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Folders of recent files:</source>
        <translation>Ordner zuletzt geöffneter Dateien:</translation>
    </message>
    <message>
        <source>+ %1</source>
        <translation>+ %1</translation>
    </message>
    <message>
        <source>Also search %1</source>
        <translation>Auch %1 durchsuchen</translation>
    </message>
    <message>
        <source>Add a Folder to Search</source>
        <translation>Zu durchsuchenden Ordner hinzufügen</translation>
    </message>
</context>
<context>
    <name>SearchResultRow</name>
    <message>
        <source>%1 in %2, %3</source>
        <translation>%1 in %2, %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>Assistent</translation>
    </message>
</context>
<context>
    <name>SendButton</name>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Stop (Esc)</source>
        <translation>Stopp (Esc)</translation>
    </message>
    <message>
        <source>Send (Return)</source>
        <translation>Senden (Eingabetaste)</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>OpenRouter API Key</source>
        <translation>OpenRouter-API-Schlüssel</translation>
    </message>
    <message>
        <source>No secret store is running, so the key cannot be stored on this system. Start gnome-keyring or KWallet (a Secret Service provider), then open Settings again.</source>
        <translation>Es läuft kein Schlüsselspeicher, daher kann der Schlüssel auf diesem System nicht gespeichert werden. Starten Sie gnome-keyring oder KWallet (einen Secret-Service-Anbieter) und öffnen Sie dann die Einstellungen erneut.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>Serifen</translation>
    </message>
    <message>
        <source>Monospace</source>
        <translation>Festbreite</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Farbschema</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Reply formatting</source>
        <translation>Antwortformat</translation>
    </message>
    <message>
        <source>Show replies as they are written</source>
        <translation>Antworten zeigen, während sie geschrieben werden</translation>
    </message>
    <message>
        <source>As written</source>
        <translation>Wie geschrieben</translation>
    </message>
    <message>
        <source>Formatted</source>
        <translation>Formatiert</translation>
    </message>
</context>
<context>
    <name>SettingsWindow</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>“%1”</source>
        <comment>a file name in a message</comment>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>No window was opened.</source>
        <translation>Es wurde kein Fenster geöffnet.</translation>
    </message>
    <message>
        <source>%1 has not been opened.</source>
        <translation>%1 wurde nicht geöffnet.</translation>
    </message>
    <message>
        <source>%1 have not been opened.</source>
        <translation>%1 wurden nicht geöffnet.</translation>
    </message>
    <message>
        <source>Confabo is already running but not answering yet; waiting…</source>
        <translation>Confabo läuft bereits, antwortet aber noch nicht; es wird gewartet …</translation>
    </message>
    <message>
        <source>Confabo is running but did not answer.</source>
        <translation>Confabo läuft, hat aber nicht geantwortet.</translation>
    </message>
    <message>
        <source>Confabo is running but turned the request down (%1).</source>
        <translation>Confabo läuft, hat die Anfrage aber abgelehnt (%1).</translation>
    </message>
</context>
<context>
    <name>SpendingSection</name>
    <message>
        <source>Spending</source>
        <translation>Ausgaben</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Spent today: %1</source>
        <translation>Heute ausgegeben: %1</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Diesen Monat</translation>
    </message>
    <message>
        <source>Spent this month: %1</source>
        <translation>Diesen Monat ausgegeben: %1</translation>
    </message>
    <message>
        <source>Used with this key</source>
        <translation>Mit diesem Schlüssel verbraucht</translation>
    </message>
    <message>
        <source>Used with this key: %1</source>
        <translation>Mit diesem Schlüssel verbraucht: %1</translation>
    </message>
    <message>
        <source>Left on this key</source>
        <translation>Auf diesem Schlüssel übrig</translation>
    </message>
    <message>
        <source>Left on this key: %1</source>
        <translation>Auf diesem Schlüssel übrig: %1</translation>
    </message>
    <message>
        <source>Today and this month count the replies received in Confabo on this computer; the key&apos;s figures are OpenRouter&apos;s.</source>
        <translation>Heute und diesen Monat zählen die Antworten, die Confabo auf diesem Computer empfangen hat; die Zahlen des Schlüssels stammen von OpenRouter.</translation>
    </message>
</context>
<context>
    <name>StreamingView</name>
    <message>
        <source>Assistant, writing</source>
        <translation>Assistent, schreibt</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>Assistent</translation>
    </message>
</context>
<context>
    <name>TranscriptExport</name>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Assistant</source>
        <translation>Assistent</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
</context>
<context>
    <name>UsageLedger</name>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>What replies cost cannot be recorded in %1: %2</source>
        <translation>Was Antworten kosten, kann nicht in %1 festgehalten werden: %2</translation>
    </message>
</context>
<context>
    <name>UsageText</name>
    <message>
        <source>%1 tokens</source>
        <translation>%1 Tokens</translation>
    </message>
    <message>
        <source>Prompt: %1 (%2 cached) · Completion: %3 (%4 reasoning)</source>
        <translation>Eingabe: %1 (%2 zwischengespeichert) · Ausgabe: %3 (%4 Überlegungen)</translation>
    </message>
    <message>
        <source>Since this window opened: %1 · %2</source>
        <translation>Seit dieses Fenster offen ist: %1 · %2</translation>
    </message>
</context>
<context>
    <name>ViewMenu</name>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>Could Not Save</source>
        <translation>Speichern nicht möglich</translation>
    </message>
    <message>
        <source>Save Conversation</source>
        <translation>Unterhaltung speichern</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Conversations (*.confabo)</source>
        <translation>Unterhaltungen (*.confabo)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
</context>
</TS>
