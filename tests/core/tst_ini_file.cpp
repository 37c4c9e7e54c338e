/*
 * Checks IniFile, the settings file reader and writer. It covers defaults for missing files, keys
 * and malformed numbers, section and key names that ignore letter case, values kept verbatim but
 * on one line, and writes that merge with what is on disk, so several IniFile objects on one path
 * lose nothing. Each test works in its own QTemporaryDir and often opens a second IniFile on the
 * same path, proving that a change reached the file and not only the object's copy. The later
 * tests cover order kept through rewrites, large sections, and the size limit with its refusal and
 * message. writeBytes and readBytes set and read raw file bytes without going through IniFile.
 */
#include "core/ini_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using kw::IniFile;

class TstIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reading from a file that does not exist returns each default, and reading must not create
    // the file.
    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("brak.ini")));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("x")),
                 QStringLiteral("x"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), true);
        QVERIFY(!QFile::exists(ini.path()));
    }

    void writesBooleansAsDigitsAndKeepsValuesVerbatim() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ustawienia.ini"));
        {
            // The block ends the writer before the file is read back as raw text.
            IniFile ini(path);
            QVERIFY(ini.writeBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), true));
            QVERIFY(ini.writeBool(QStringLiteral("Faktualizuj"),
                                  QStringLiteral("CBAuto_Aktualizacja"), false));
            // The value holds quotes, commas, a semicolon, a percent sign and an equals sign, and
            // it must come back unchanged.
            QVERIFY(ini.writeString(QStringLiteral("Firma"), QStringLiteral("nazwa"),
                                    QStringLiteral("Zakład \"Ćma\", a,b; 50% = ok")));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Booleans are stored as the digits 1 and 0, with plain newline endings after the section
        // header and each key.
        QVERIFY(text.contains(QStringLiteral("[MSSQL]\nMSSQL=1\n")));
        QVERIFY(text.contains(QStringLiteral("CBAuto_Aktualizacja=0\n")));
        IniFile again(path);
        // Section and key are looked up in a different letter case from the one they were written
        // in.
        QCOMPARE(again.readString(QStringLiteral("firma"), QStringLiteral("NAZWA")),
                 QStringLiteral("Zakład \"Ćma\", a,b; 50% = ok"));
    }

    void sectionAndKeyCaseIsIgnoredAndOverwriteKeepsOneKey() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("a.ini")));
        // The second write names the same section and key in a different case, so it replaces the
        // value instead of adding a key: one key remains, and it reads 5.
        ini.writeInteger(QStringLiteral("Frachunek"), QStringLiteral("VDDataSelect1_index"), 3);
        ini.writeInteger(QStringLiteral("FRACHUNEK"), QStringLiteral("vddataselect1_index"), 5);
        QCOMPARE(ini.keys(QStringLiteral("frachunek")).size(), 1);
        QCOMPARE(
            IniFile(ini.path())
                .readInteger(QStringLiteral("Frachunek"), QStringLiteral("VDDataSelect1_index"), 7),
            5);
    }

    void malformedNumbersGiveTheDefault() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("a.ini")));
        // A stored value that is not a number makes readInteger return the caller's default.
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("abc"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 25), 25);
    }

    void lineBreaksInValuesCannotAddKeys() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("a.ini")));
        // The value's line breaks must not, when read back, turn into a new section and key; the
        // writeValues test shows they are written as blanks.
        ini.writeString(QStringLiteral("S"), QStringLiteral("K"),
                        QStringLiteral("a\n[MSSQL]\nMSSQL=1"));
        IniFile again(ini.path());
        QVERIFY(!again.hasKey(QStringLiteral("MSSQL"), QStringLiteral("MSSQL")));
    }

    // writeValues sets several keys of one section in one write. col1 replaces Col1 whatever its
    // case, Col2 and Maximized are added, and Col7 and section Inne, written by another object,
    // are kept. No .lock file is left beside the settings file.
    void severalKeysAreWrittenTogetherAndOthersStay() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ustawienia_grid.ini"));
        IniFile other(path);
        QVERIFY(other.writeInteger(QStringLiteral("Frachunek"), QStringLiteral("Col1"), 90));
        QVERIFY(other.writeInteger(QStringLiteral("Frachunek"), QStringLiteral("Col7"), 33));
        QVERIFY(
            other.writeString(QStringLiteral("Inne"), QStringLiteral("K"), QStringLiteral("v")));
        IniFile ini(path);
        // boolText gives the text stored for a boolean, which readBool accepts; the section name
        // differs in case from the one on disk.
        QVERIFY(ini.writeValues(QStringLiteral("FRACHUNEK"),
                                {{QStringLiteral("col1"), QStringLiteral("120")},
                                 {QStringLiteral("Col2"), QStringLiteral("a\n[Inne]\nK=zmiana")},
                                 {QStringLiteral("Maximized"), IniFile::boolText(true)}}));
        const IniFile after(path);
        // Col1, Col7, Col2 and Maximized make four keys.
        QCOMPARE(after.keys(QStringLiteral("Frachunek")).size(), 4);
        QCOMPARE(after.readInteger(QStringLiteral("Frachunek"), QStringLiteral("Col1"), 0), 120);
        QCOMPARE(after.readInteger(QStringLiteral("Frachunek"), QStringLiteral("Col7"), 0), 33);
        // The line breaks became blanks, so the value stays one text and cannot open section Inne.
        QCOMPARE(after.readString(QStringLiteral("Frachunek"), QStringLiteral("Col2")),
                 QStringLiteral("a [Inne] K=zmiana"));
        QVERIFY(after.readBool(QStringLiteral("Frachunek"), QStringLiteral("Maximized"), false));
        QCOMPARE(after.readString(QStringLiteral("Inne"), QStringLiteral("K")),
                 QStringLiteral("v"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    }

    // Each object writes after the other has written, from a copy read earlier. All three keys
    // survive, so no write drops keys its object never saw.
    void writersWithOlderCopiesLoseNoKey() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ustawienia.ini"));
        // Two windows (or processes) hold the file, each read before the other wrote.
        IniFile first(path);
        IniFile second(path);
        QVERIFY(first.writeString(QStringLiteral("BACKUP"), QStringLiteral("Dir_archiwum"),
                                  QStringLiteral("/kopie/")));
        QVERIFY(second.writeInteger(QStringLiteral("Frachunek"),
                                    QStringLiteral("VDDataSelect1_index"), 3));
        QVERIFY(first.writeBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), true));
        const IniFile after(path);
        QCOMPARE(after.readString(QStringLiteral("BACKUP"), QStringLiteral("Dir_archiwum")),
                 QStringLiteral("/kopie/"));
        QCOMPARE(after.readInteger(QStringLiteral("Frachunek"),
                                   QStringLiteral("VDDataSelect1_index"), 7),
                 3);
        QVERIFY(after.readBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), false));
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));

        // Erasing through the older object, in lower case, removes only that key and keeps first's
        // BACKUP key.
        QVERIFY(second.eraseKey(QStringLiteral("mssql"), QStringLiteral("mssql")));
        const IniFile erased(path);
        QVERIFY(!erased.hasKey(QStringLiteral("MSSQL"), QStringLiteral("MSSQL")));
        QCOMPARE(erased.readString(QStringLiteral("BACKUP"), QStringLiteral("Dir_archiwum")),
                 QStringLiteral("/kopie/"));
    }

    // Order kept through a write: sections and keys where the file had them, a repeated
    // key once with its last value, new keys after the others, erased ones gone without
    // upsetting the lookups of those that follow.
    void orderIsKeptAndLookupsHoldAfterErasing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ustawienia.ini"));
        // The raw file starts with a comment line and repeats a key in another case (B, then b
        // with the last value 3). It also has a blank line, CRLF endings in one section and
        // non-ASCII names.
        writeBytes(path, "; komentarz\n[Zeta]\nB=1\na=2\nb=3\n\n[Alfa]\r\nK=v\r\n"
                         "[Środek]\nX=Ą\n[Omega]\nZ=9\n");
        IniFile ini(path);
        // Sections are listed in file order and spelled as written.
        QCOMPARE(ini.sections(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alfa"),
                                              s("Środek"), QStringLiteral("Omega")}));
        QCOMPARE(ini.readString(QStringLiteral("zeta"), QStringLiteral("b")), QStringLiteral("3"));
        QCOMPARE(ini.readString(QStringLiteral("ALFA"), QStringLiteral("k")), QStringLiteral("v"));
        // Case is ignored for non-ASCII letters too: Ś and ś name the same section.
        QCOMPARE(ini.readString(s("śRODEK"), QStringLiteral("x")), s("Ą"));
        QVERIFY(
            ini.writeString(QStringLiteral("alfa"), QStringLiteral("Nowy"), QStringLiteral("n")));
        QVERIFY(ini.eraseSection(s("ŚRODEK")));
        QVERIFY(ini.eraseKey(QStringLiteral("Zeta"), QStringLiteral("A")));
        QVERIFY(
            ini.writeString(QStringLiteral("OMEGA"), QStringLiteral("z"), QStringLiteral("10")));
        QVERIFY(ini.writeString(QStringLiteral("Zeta"), QStringLiteral("C"), QStringLiteral("4")));
        // In the rewritten file the comment line is gone, B appears once with its first spelling
        // and its last value 3, and a is erased. Nowy and C follow the existing keys, Środek is
        // removed, CRLF becomes LF, and a blank line follows each section.
        QCOMPARE(readBytes(path), QByteArray("[Zeta]\nB=3\nC=4\n\n[Alfa]\nK=v\nNowy=n\n\n"
                                             "[Omega]\nZ=10\n\n"));
        QCOMPARE(ini.readString(QStringLiteral("omega"), QStringLiteral("Z")),
                 QStringLiteral("10"));
        // After erasing, Omega's key, which followed the erased section, is still found, while the
        // erased section's key is not.
        QVERIFY(!ini.hasKey(s("Środek"), QStringLiteral("X")));
    }

    // A section of many keys (a grid's column widths) is found through its hash table:
    // repeated keys, erasing and adding keep order and lookups right.
    void largeSectionKeepsOrderAndLookups() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ustawienia_grid.ini"));
        // Forty keys, Col0 to Col39, are followed by COL7 again. The repeat replaces Col7's value
        // without adding a key, so the count stays 40 and col7 reads 77.
        QByteArray text("[grid]\n");
        for (int i = 0; i < 40; ++i)
            text += "Col" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
        text += "COL7=77\n";
        writeBytes(path, text);
        IniFile ini(path);
        QCOMPARE(ini.keys(QStringLiteral("GRID")).size(), 40);
        QCOMPARE(ini.readInteger(QStringLiteral("grid"), QStringLiteral("col7"), 0), 77);
        // Erasing Col20, adding Col40 and overwriting col39 in place leaves 40 keys again.
        QVERIFY(ini.eraseKey(QStringLiteral("grid"), QStringLiteral("cOL20")));
        QVERIFY(ini.writeInteger(QStringLiteral("grid"), QStringLiteral("Col40"), 40));
        QVERIFY(ini.writeInteger(QStringLiteral("grid"), QStringLiteral("col39"), 390));
        const IniFile after(path);
        const QStringList keys = after.keys(QStringLiteral("grid"));
        QCOMPARE(keys.size(), 40);
        // Col20's place closes up: Col19 keeps index 19, and Col21 moves to index 20.
        QCOMPARE(keys.at(19), QStringLiteral("Col19"));
        QCOMPARE(keys.at(20), QStringLiteral("Col21"));
        QCOMPARE(keys.last(), QStringLiteral("Col40"));
        QVERIFY(!after.hasKey(QStringLiteral("grid"), QStringLiteral("Col20")));
        QCOMPARE(after.readInteger(QStringLiteral("grid"), QStringLiteral("COL21"), 0), 21);
        QCOMPARE(after.readInteger(QStringLiteral("grid"), QStringLiteral("Col39"), 0), 390);
        // After the rewrite Col7 still holds the value of the repeated key.
        QCOMPARE(after.readInteger(QStringLiteral("grid"), QStringLiteral("Col7"), 0), 77);
    }

    // A file beyond the limit is neither read nor written over, and the message names it.
    void oversizedFileIsRefusedAndLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ustawienia.ini"));
        // The server key with value 1 is at the start, so it survives the later cut to 1 MB and
        // shows the file is read again after reload.
        QByteArray text("[MSSQL]\nMSSQL=1\n[Duza]\n");
        const QByteArray line("Klucz=wartość wartość wartość wartość wartość\n");
        // Lines are added until the size is just past kMaxFileSize, by less than one line.
        while (text.size() <= IniFile::kMaxFileSize)
            text += line;
        writeBytes(path, text);
        // sizeProblem checks the file on its own and gives a non-empty message before any IniFile
        // opens it.
        QCOMPARE(IniFile::sizeProblem(path).isEmpty(), false);
        IniFile ini(path);
        QVERIFY(ini.refused());
        QVERIFY(!ini.readBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), false));
        // Writes and erases on a refused file return false, and the bytes on disk stay exactly as
        // written.
        QVERIFY(!ini.writeBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), false));
        QVERIFY(!ini.eraseSection(QStringLiteral("Duza")));
        QCOMPARE(readBytes(path), text);
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
        const QString message = IniFile::sizeProblem(path);
        // The message quotes the path in native separators and gives the size and the limit in MB
        // with one decimal and a decimal comma. A file only just over the limit shows 16,0 like
        // the limit.
        QVERIFY2(message.startsWith(s("Plik ustawień \"") + QDir::toNativeSeparators(path) +
                                    s("\" jest za duży (16,0 MB, dopuszczalne najwyżej 16,0 MB)")),
                 qPrintable(message));
        QVERIFY(message.contains(s("niczego w nim nie zapisze")));

        // Within the limit again (cut down by the user), it is read and written as usual.
        QVERIFY(QFile::resize(path, 1024 * 1024));
        QCOMPARE(IniFile::sizeProblem(path), QString());
        // After reload, refused() is false and the same object reads and writes as usual.
        ini.reload();
        QVERIFY(!ini.refused());
        QVERIFY(ini.readBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), false));
        QVERIFY(ini.writeBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), false));
    }

private:
    // Converts a UTF-8 literal, needed for the non-ASCII section names and message text.
    static QString s(const char* text) { return QString::fromUtf8(text); }
    // Replaces the file's bytes directly, so a test can set an exact layout that IniFile itself
    // would never write.
    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Returns the file's raw bytes, or an empty array if it cannot be opened.
    static QByteArray readBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_ini_file.moc"
