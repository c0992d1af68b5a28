/*
 * Tests IniFile against real files: each test writes raw bytes into a TestFolder, opens an IniFile
 * on the path, and checks ReadString, ReadInteger, ReadBool, ValueExists and SectionExists, or the
 * exact bytes left on disk after a Write call. Writes are expected to edit the file in place: a
 * value is swapped inside its own line, a new key goes after the section's last key, and a new
 * section is appended after a blank line, while line endings, per-line encoding, a leading BOM,
 * permissions and unknown lines stay as they were. Several tests open two IniFile objects on one
 * path and expect each write to start from the file's current content. A refused write throws
 * platform::Error, whose message names the path and the system's reason, and leaves the folder
 * unchanged.
 */
#include "platform/core/Error.h"
#include "platform/files/IniFile.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using platform::IniFile;

namespace {

// Every test writes this one name inside its own TestFolder, so the tests never share a file.
const QString kIni = QStringLiteral("SpellIni.ini");

// Everything the reader must cope with in one file: comments, a key before any section, odd
// blanks and letter case, an empty value, garbage and binary bytes, a header without "]",
// duplicate keys, a repeated section, Windows paths and an API key holding '=' and quotes.
const QByteArray kReadFixture = QByteArrayLiteral("; Quillmark settings\r\n"
                                                  "Orphan=before any section\r\n"
                                                  "[MainForm]\r\n"
                                                  "Width=1200\r\n"
                                                  "  height =  800  \r\n"
                                                  "Left=\r\n"
                                                  "garbage line without an equals sign\r\n"
                                                  "\x01\xFF\xFE"
                                                  " \x00\x80=junk\r\n"
                                                  "[Broken\r\n"
                                                  "Top=33\r\n"
                                                  "Width=999\r\n"
                                                  "\r\n"
                                                  "[ Database ]\r\n"
                                                  "FileName=D:\\Data\\Photos.db\r\n"
                                                  "[AISettings]\r\n"
                                                  "GeminiKey=AIza=abc;def\"x\",y\\z\r\n"
                                                  "Counter= 12 \r\n"
                                                  "[aisettings]\r\n"
                                                  "Extra=1\r\n"
                                                  "Counter=77\r\n");

// Wraps a raw value as key N in section S, so numbers and switches vary only the value text; " 12
// " becomes "[S]\r\nN= 12 \r\n", and the reader's trimming is what turns it into 12.
QByteArray numberFile(const QByteArray& value) {
    return "[S]\r\nN=" + value + "\r\n";
}

// QFileInfo also reports User bits, which describe the user running the test rather than the
// file's mode, so they are masked out and only the Owner, Group and Other bits are compared with
// the mode that was set.
QFileDevice::Permissions modeBits(const QString& path) {
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Runs a write that must be refused and returns the error's text (empty when none came).
QString refusalOf(IniFile& ini) {
    // Any write would do; this one stands for all. Only platform::Error is caught, so any other
    // exception leaves the function and fails the test.
    try {
        ini.WriteString(QStringLiteral("MainForm"), QStringLiteral("Width"), QStringLiteral("1"));
    } catch (const platform::Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Each slot builds its own folder and file, so no test depends on what another left behind; the
// _data slots feed rows to the slot of the same name.
class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    // Rows fix the reader's rules against the fixture: names match without regard to case, blanks
    // around keys and values are trimmed, an empty value still counts as present, a header missing
    // "]" starts no section so Top=33 stays in MainForm, a key above every header belongs to no
    // section, and "[ Database ]" is found as "database".
    void reads_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sectionPresent");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        auto row = [](const char* name, const char* section, const char* key, bool sectionPresent,
                      bool present, const QString& value) {
            QTest::newRow(name) << QString::fromUtf8(section) << QString::fromUtf8(key)
                                << sectionPresent << present << value;
        };
        row("plain value", "MainForm", "Width", true, true, "1200");
        row("names in other case, blanks around", "MAINFORM", "HEIGHT", true, true, "800");
        row("empty value is present", "mainform", "left", true, true, "");
        row("line after a header without ] stays in its section", "MainForm", "Top", true, true,
            "33");
        row("header without ] is no section", "Broken", "Top", false, false, "");
        row("garbage line is no key", "MainForm", "garbage line without an equals sign", true,
            false, "");
        row("comment is no key", "MainForm", "; Quillmark settings", true, false, "");
        row("key before any section belongs nowhere", "MainForm", "Orphan", true, false, "");
        row("no section named empty", "", "Orphan", false, false, "");
        row("blanks inside brackets", "database", "FileName", true, true, "D:\\Data\\Photos.db");
        row("'=' ';' quotes and backslash kept", "AISettings", "GeminiKey", true, true,
            "AIza=abc;def\"x\",y\\z");
        row("value trimmed", "AISettings", "Counter", true, true, "12");
        // "[aisettings]" repeats AISettings in another case; only the first block is read, so
        // Extra is absent and Counter reads 12 rather than 77.
        row("repeated section block not read", "AISettings", "Extra", true, false, "");
        row("unknown section", "Ribbon", "Layout", false, false, "");
        row("unknown key", "MainForm", "Colour", true, false, "");
    }
    // The default comes back only when the key is absent; the "empty value is present" row expects
    // "" rather than "<default>".
    void reads() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, sectionPresent);
        QFETCH(bool, present);
        QFETCH(QString, value);
        TestFolder folder;
        folder.write(kIni, kReadFixture);
        const IniFile ini(folder.file(kIni));
        QCOMPARE(ini.SectionExists(section), sectionPresent);
        QCOMPARE(ini.ValueExists(section, key), present);
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")),
                 present ? value : QStringLiteral("<default>"));
    }

    // Both keys appear twice in one section: Width=999 sits below the header missing "]", which
    // still belongs to MainForm, and Counter=77 is in the repeated block. The first value wins,
    // giving 1200 and 12.
    void duplicateKeyReadsTheFirst() {
        TestFolder folder;
        folder.write(kIni, kReadFixture);
        const IniFile ini(folder.file(kIni));
        QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 1200);
        QCOMPARE(ini.ReadInteger(QStringLiteral("AISettings"), QStringLiteral("Counter"), 0), 12);
    }

    // Only an optional '-' followed by decimal digits within the 32-bit int range parses, after
    // blanks and tabs are trimmed; a '+', "0x", a fraction, letters or an inner blank give the
    // default, and so does a value one past the largest int, which is not wrapped.
    void numbers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        // Must stay equal to the 7 that numbers() passes to ReadInteger, since the failing rows
        // expect exactly that default.
        const int def = 7;
        QTest::newRow("decimal") << QByteArray("266") << 266;
        QTest::newRow("negative") << QByteArray("-1") << -1;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("blanks trimmed") << QByteArray(" 12 ") << 12;
        QTest::newRow("tab trimmed") << QByteArray("\t42") << 42;
        QTest::newRow("leading zeros") << QByteArray("007") << 7;
        QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
        // -2147483647 - 1 keeps the arithmetic in int; the literal 2147483648 does not fit an int,
        // so writing it with a minus sign would negate a wider type.
        QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
        QTest::newRow("one past largest") << QByteArray("2147483648") << def;
        QTest::newRow("far too large") << QByteArray("99999999999") << def;
        QTest::newRow("trailing letters") << QByteArray("12a") << def;
        QTest::newRow("empty") << QByteArray("") << def;
        QTest::newRow("minus alone") << QByteArray("-") << def;
        QTest::newRow("plus sign") << QByteArray("+5") << def;
        QTest::newRow("hex") << QByteArray("0x10") << def;
        QTest::newRow("inner blank") << QByteArray("1 2") << def;
        QTest::newRow("fraction") << QByteArray("1.5") << def;
        QTest::newRow("text") << QByteArray("True") << def;
    }
    void numbers() {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        TestFolder folder;
        folder.write(kIni, numberFile(text));
        const IniFile ini(folder.file(kIni));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("N"), 7), expected);
    }

    // ReadBool follows the integer reading: 0 is off and any other number, such as -3, is on. Text
    // that is no number, including "True", "False" and the empty string, gives the default, so
    // "False" with default on reads on.
    void switches_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1 is on") << QByteArray("1") << false << true;
        QTest::newRow("0 is off") << QByteArray("0") << true << false;
        QTest::newRow("any other number is on") << QByteArray("-3") << false << true;
        QTest::newRow("True gives default on") << QByteArray("True") << true << true;
        QTest::newRow("True gives default off") << QByteArray("True") << false << false;
        QTest::newRow("False gives default on") << QByteArray("False") << true << true;
        QTest::newRow("empty gives default") << QByteArray("") << true << true;
        QTest::newRow("blanks around 0") << QByteArray(" 0 ") << true << false;
    }
    void switches() {
        QFETCH(QByteArray, text);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        TestFolder folder;
        folder.write(kIni, numberFile(text));
        const IniFile ini(folder.file(kIni));
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("N"), defaultValue), expected);
        // A missing key always yields the passed default, whatever the row's text.
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Missing"), defaultValue),
                 defaultValue);
    }

    // Each row gives the bytes before a single WriteString and the exact bytes expected
    // afterwards, so every change outside the written value shows up as a mismatch.
    void writes_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("replace in place, rest untouched")
            << QByteArray("; c\r\n[MainForm]\r\nWidth=100\r\nHeight=200\r\n\r\n[Other]\r\nX=1\r\n")
            << "MainForm"
            << "Height"
            << "300"
            << QByteArray("; c\r\n[MainForm]\r\nWidth=100\r\nHeight=300\r\n\r\n[Other]\r\nX=1\r\n");
        // Only the value between the blanks is replaced; the key's spelling, the leading blanks,
        // the blanks around '=' and even the trailing blanks stay, so "  HEIGHT =  200  " becomes
        // "  HEIGHT =  5  ".
        QTest::newRow("replace keeps name and blanks as written")
            << QByteArray("[MainForm]\r\n  HEIGHT =  200  \r\nTop=1\r\n") << "mainform"
            << "height"
            << "5" << QByteArray("[MainForm]\r\n  HEIGHT =  5  \r\nTop=1\r\n");
        QTest::newRow("replace an empty value") << QByteArray("[A]\r\nK=\r\nL=1\r\n") << "A"
                                                << "K"
                                                << "x" << QByteArray("[A]\r\nK=x\r\nL=1\r\n");
        QTest::newRow("replace with an empty value") << QByteArray("[A]\r\nK=abc\r\n") << "A"
                                                     << "K"
                                                     << "" << QByteArray("[A]\r\nK=\r\n");
        // A new key goes right after the last key line of its section, ahead of any comment or
        // blank line that closes the section.
        QTest::newRow("new key after the last key, before comment and blank line")
            << QByteArray("[MainForm]\r\nWidth=100\r\n; note\r\n\r\n[Other]\r\nX=1\r\n")
            << "MainForm"
            << "Top"
            << "10"
            << QByteArray("[MainForm]\r\nWidth=100\r\nTop=10\r\n; note\r\n\r\n[Other]\r\nX=1\r\n");
        QTest::newRow("new key in a section without keys")
            << QByteArray("[A]\r\n\r\n[B]\r\nY=2\r\n") << "A"
            << "K"
            << "v" << QByteArray("[A]\r\nK=v\r\n\r\n[B]\r\nY=2\r\n");
        // When the last line has no line break, one is added before the new key, and the new key's
        // line ends with a break.
        QTest::newRow("new key after an unterminated last line")
            << QByteArray("[A]\r\nK=v") << "A"
            << "L"
            << "w" << QByteArray("[A]\r\nK=v\r\nL=w\r\n");
        // A new section is separated from the text before it by one blank line; an existing
        // trailing blank line is reused, and an empty file gets no leading blank.
        QTest::newRow("new section at the end")
            << QByteArray("[A]\r\nK=v\r\n") << "B"
            << "X"
            << "1" << QByteArray("[A]\r\nK=v\r\n\r\n[B]\r\nX=1\r\n");
        QTest::newRow("new section after a trailing blank line")
            << QByteArray("[A]\r\nK=v\r\n\r\n") << "B"
            << "X"
            << "1" << QByteArray("[A]\r\nK=v\r\n\r\n[B]\r\nX=1\r\n");
        QTest::newRow("new section after an unterminated last line")
            << QByteArray("[A]\r\nK=v") << "B"
            << "X"
            << "1" << QByteArray("[A]\r\nK=v\r\n\r\n[B]\r\nX=1\r\n");
        QTest::newRow("new section in an empty file") << QByteArray() << "B"
                                                      << "X"
                                                      << "1" << QByteArray("[B]\r\nX=1\r\n");
        // New lines copy the file's line ending, LF here; when endings are mixed, a replaced line
        // keeps the ending it had.
        QTest::newRow("LF file gets LF lines") << QByteArray("[A]\nK=v\n\n[B]\nY=2\n") << "A"
                                               << "L"
                                               << "w" << QByteArray("[A]\nK=v\nL=w\n\n[B]\nY=2\n");
        QTest::newRow("LF file gets an LF section") << QByteArray("[A]\nK=v\n") << "C"
                                                    << "Z"
                                                    << "3" << QByteArray("[A]\nK=v\n\n[C]\nZ=3\n");
        QTest::newRow("mixed line endings kept") << QByteArray("[A]\r\nK=1\nL=2\r\n") << "A"
                                                 << "L"
                                                 << "5" << QByteArray("[A]\r\nK=1\nL=5\r\n");
        QTest::newRow("names matched without regard to case")
            << QByteArray("[MainForm]\r\nwidth=1\r\n") << "MAINFORM"
            << "WIDTH"
            << "2" << QByteArray("[MainForm]\r\nwidth=2\r\n");
        QTest::newRow("duplicate key: the first is written")
            << QByteArray("[A]\r\nK=1\r\nK=2\r\n") << "A"
            << "K"
            << "3" << QByteArray("[A]\r\nK=3\r\nK=2\r\n");
        // L already exists in the repeated "[a]" block, yet the write lands in the first "[A]"
        // block as a new key, and the later block is left alone.
        QTest::newRow("repeated section: the first block is written")
            << QByteArray("[A]\r\nK=1\r\n[B]\r\n[a]\r\nL=2\r\n") << "A"
            << "L"
            << "3" << QByteArray("[A]\r\nK=1\r\nL=3\r\n[B]\r\n[a]\r\nL=2\r\n");
        // With no real Broken section, the write appends a proper "[Broken]" section at the end,
        // and the L=2 below the header missing "]" stays where it is.
        QTest::newRow("header without ] starts no section")
            << QByteArray("[A]\r\nK=1\r\n[Broken\r\nL=2\r\n") << "Broken"
            << "L"
            << "9" << QByteArray("[A]\r\nK=1\r\n[Broken\r\nL=2\r\n\r\n[Broken]\r\nL=9\r\n");
        QTest::newRow("key below a header without ] is in the section above")
            << QByteArray("[A]\r\nK=1\r\n[Broken\r\nL=2\r\n") << "A"
            << "L"
            << "5" << QByteArray("[A]\r\nK=1\r\n[Broken\r\nL=5\r\n");
        QTest::newRow("key before any section stays")
            << QByteArray("K=orphan\r\n[A]\r\nK=1\r\n") << "A"
            << "K"
            << "2" << QByteArray("K=orphan\r\n[A]\r\nK=2\r\n");
        // A line without '=' and a line with an empty name do not count as keys, so the new key
        // goes after Mine=1, before both of them.
        QTest::newRow("unknown keys and garbage kept")
            << QByteArray("[A]\r\nMine=1\r\nJunk without equals\r\n=no name\r\n[Z]\r\nQ=q\r\n")
            << "A"
            << "K"
            << "v"
            << QByteArray(
                   "[A]\r\nMine=1\r\nK=v\r\nJunk without equals\r\n=no name\r\n[Z]\r\nQ=q\r\n");
        QTest::newRow("binary bytes survive")
            << QByteArrayLiteral("[A]\r\n\x00\x01\xFF\xFE garbage\r\nK=1\r\n[B]\r\nZ=\x80\x81\r\n")
            << "A"
            << "K"
            << "2"
            << QByteArrayLiteral("[A]\r\n\x00\x01\xFF\xFE garbage\r\nK=2\r\n[B]\r\nZ=\x80\x81\r\n");
        // Each line keeps its own encoding: the line being replaced was single-byte, so "déjà" is
        // written in that code page.
        QTest::newRow("latin-1 line stays latin-1")
            << QByteArray("[A]\r\nK=caf\xE9\r\nL=1\r\n") << "A"
            << "K"
            << "d\u00E9j\u00E0" << QByteArray("[A]\r\nK=d\xE9j\xE0\r\nL=1\r\n");
        // The Cyrillic value has no form in the line's code page, so the expected bytes are its
        // UTF-8 form, and the rest of the file keeps its own bytes.
        QTest::newRow("cyrillic into a latin-1 file")
            << QByteArray("[A]\r\nK=caf\xE9\r\n[Database]\r\nFileName=x\r\n") << "Database"
            << "FileName"
            << "DB\\\u0424\u043E\u0442\u043E.db"
            << QByteArray("[A]\r\nK=caf\xE9\r\n[Database]\r\nFileName=DB\\"
                          "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.db\r\n");
        QTest::newRow("utf-8 value into a utf-8 file")
            << QByteArray("[A]\r\nK=\xC3\xA9t\xC3\xA9\r\n") << "Database"
            << "FileName"
            << "DB\\\u00C9t\u00E9.db"
            << QByteArray("[A]\r\nK=\xC3\xA9t\xC3\xA9\r\n\r\n[Database]\r\nFileName=DB\\"
                          "\xC3\x89t\xC3\xA9.db\r\n");
        // A byte-order mark at the start of the file survives the rewrite.
        QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF[A]\r\nK=1\r\n") << "A"
                                  << "K"
                                  << "2" << QByteArray("\xEF\xBB\xBF[A]\r\nK=2\r\n");
        // Quotes, ';', ',' and '=' are written without quoting or escaping; the reader splits at
        // the first '=' only.
        QTest::newRow("value written exactly as given")
            << QByteArray("[Database]\r\nFileName=x\r\n") << "Database"
            << "FileName"
            << "DB\\My \"Photos\";1,2=3.db"
            << QByteArray("[Database]\r\nFileName=DB\\My \"Photos\";1,2=3.db\r\n");
    }
    // Reading through the same object after the write must not return an older value held in
    // memory, and a fresh object reading the bytes from disk must agree with it.
    void writes() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        TestFolder folder;
        folder.write(kIni, before);
        IniFile ini(folder.file(kIni));
        ini.WriteString(section, key, value);
        QCOMPARE(folder.read(kIni), after);
        // The same object and a fresh reader both see the new value.
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), value);
        QCOMPARE(IniFile(folder.file(kIni)).ReadString(section, key, QStringLiteral("<default>")),
                 value);
    }

    // Lines of older files are in Windows-1252, beside lines in UTF-8. After a write the new
    // value reads back and every other key reads as it did; a name or value may start with
    // U+FEFF, which is a byte-order mark only at the very start of the file.
    void everyKeyReadsAsBeforeAfterAWrite_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // section, key and the value it must read as ("<absent>": no such key)
        QTest::addColumn<QStringList>("others");
        // A lone U+FEFF, used to build names and values that begin with the mark.
        const QString kMark(QChar(0xFEFF));

        QTest::newRow("euro into a Windows-1252 line")
            << QByteArray("[S]\r\nGr\xF6\xDF"
                          "e=1\r\nK=\x93quoted\x94\r\n")
            << "S" << QString::fromUtf8("Größe") << QString::fromUtf8("5 €")
            << QByteArray("[S]\r\nGr\xF6\xDF"
                          "e=5 \x80\r\nK=\x93quoted\x94\r\n")
            << QStringList{"S", "K", QString::fromUtf8("“quoted”")};
        // The line is single-byte, but "Ã©" encoded in that code page gives the bytes of a valid
        // UTF-8 "é", which a reader would read back as different text; the expected bytes show it
        // is written in UTF-8 instead.
        QTest::newRow("text that reads as UTF-8 once in Windows-1252")
            << QByteArray("[S]\r\nK=\xE9\r\n") << "S"
            << "K" << QString::fromUtf8("Ã©") << QByteArray("[S]\r\nK=\xC3\x83\xC2\xA9\r\n")
            << QStringList{};
        // The existing line as a whole is not valid UTF-8 because of its lone byte after '=', so
        // its key is read in the code page as "Ã©", and the write replaces that line. The
        // rewritten line, now valid UTF-8, still reads as "Ã©", and no key "é" appears.
        QTest::newRow("Windows-1252 key whose line would pass for UTF-8")
            << QByteArray("[S]\r\n\xC3\xA9=\xE9\r\nL=1\r\n") << "S" << QString::fromUtf8("Ã©")
            << "1" << QByteArray("[S]\r\n\xC3\x83\xC2\xA9=1\r\nL=1\r\n")
            << QStringList{"S", "L", "1", "S", QString::fromUtf8("é"), "<absent>"};
        // One character the code page lacks switches the whole line to UTF-8, its key included;
        // the neighbouring K line keeps its single-byte form.
        QTest::newRow("character the code page lacks")
            << QByteArray("[S]\r\nGr\xF6\xDF"
                          "e=1\r\nK=caf\xE9\r\n")
            << "S" << QString::fromUtf8("Größe") << QString::fromUtf8("日本")
            << QByteArray("[S]\r\nGr\xC3\xB6\xC3\x9F"
                          "e=\xE6\x97\xA5\xE6\x9C\xAC\r\n"
                          "K=caf\xE9\r\n")
            << QStringList{"S", "K", QString::fromUtf8("café")};
        // Inside a section name the mark is part of the name, so it names a section apart from
        // "[S]"; the write reaches only the first block, and S/K still reads 2.
        QTest::newRow("section named with U+FEFF")
            << QByteArray("[\xEF\xBB\xBFS]\r\nK=1\r\n[S]\r\nK=2\r\n") << kMark + "S"
            << "K"
            << "3" << QByteArray("[\xEF\xBB\xBFS]\r\nK=3\r\n[S]\r\nK=2\r\n")
            << QStringList{"S", "K", "2"};
        QTest::newRow("key named with U+FEFF")
            << QByteArray("[S]\r\n\xEF\xBB\xBFK=1\r\nK=2\r\n") << "S" << kMark + "K"
            << "3" << QByteArray("[S]\r\n\xEF\xBB\xBFK=3\r\nK=2\r\n") << QStringList{"S", "K", "2"};
        // The file's leading mark is dropped when reading, while the mark at the start of a value
        // is kept and written back as such.
        QTest::newRow("values starting with U+FEFF, after the file's own mark")
            << QByteArray("\xEF\xBB\xBF[S]\r\nK=\xEF\xBB\xBFv\r\n") << "S"
            << "L" << kMark + "w"
            << QByteArray("\xEF\xBB\xBF[S]\r\nK=\xEF\xBB\xBFv\r\nL=\xEF\xBB\xBFw\r\n")
            << QStringList{"S", "K", kMark + "v"};
    }
    void everyKeyReadsAsBeforeAfterAWrite() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, others);
        TestFolder folder;
        folder.write(kIni, before);
        // Written through a temporary object, so everything checked afterwards comes from the
        // bytes on disk.
        IniFile(folder.file(kIni)).WriteString(section, key, value);
        QCOMPARE(folder.read(kIni), after);
        const IniFile ini(folder.file(kIni));
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<absent>")), value);
        for (qsizetype i = 0; i + 2 < others.size(); i += 3)
            QCOMPARE(ini.ReadString(others[i], others[i + 1], QStringLiteral("<absent>")),
                     others[i + 2]);
    }

    // No file exists at first; the first write creates it without a leading blank. Booleans are
    // written as 1 and 0, and the smallest int is written out in full.
    void numbersAndSwitchesWritten() {
        TestFolder folder;
        IniFile ini(folder.file(kIni));
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Neg"), -42);
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Min"), -2147483647 - 1);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("On"), true);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("Off"), false);
        QCOMPARE(folder.read(kIni),
                 QByteArray("[S]\r\nNeg=-42\r\nMin=-2147483648\r\nOn=1\r\nOff=0\r\n"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("Min"), 0), -2147483647 - 1);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("On"), false), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Off"), true), false);
    }

    // Each CR and each LF in the value becomes a blank, so "x\r\nInjected=1\n[B]" is stored on one
    // line and reads back as "x  Injected=1 [B]"; neither the key nor the section it spells out
    // comes into being.
    void lineBreakInValueCannotAddAKey() {
        TestFolder folder;
        IniFile ini(folder.file(kIni));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("K"),
                        QStringLiteral("x\r\nInjected=1\n[B]"));
        const IniFile again(folder.file(kIni));
        QVERIFY(!again.ValueExists(QStringLiteral("A"), QStringLiteral("Injected")));
        QVERIFY(!again.SectionExists(QStringLiteral("B")));
        QCOMPARE(again.ReadString(QStringLiteral("A"), QStringLiteral("K"), QString()),
                 QStringLiteral("x  Injected=1 [B]"));
    }

    // With no file, every read gives its default or false, and the first write creates a file
    // holding just that section and key.
    void missingFileReadsDefaultsAndFirstWriteCreatesIt() {
        TestFolder folder;
        IniFile ini(folder.file(kIni));
        QVERIFY(!ini.SectionExists(QStringLiteral("MainForm")));
        QVERIFY(!ini.ValueExists(QStringLiteral("AISettings"), QStringLiteral("GeminiKey")));
        QCOMPARE(ini.ReadString(QStringLiteral("AISettings"), QStringLiteral("GeminiKey"),
                                QStringLiteral("No")),
                 QStringLiteral("No"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("TextMax"), QStringLiteral("Keywords"), 50), 50);
        QCOMPARE(ini.ReadBool(QStringLiteral("AISettings"), QStringLiteral("PeopleCheck"), true),
                 true);
        QVERIFY(!folder.exists(kIni)); // reading never creates the file

        ini.WriteInteger(QStringLiteral("AISettings"), QStringLiteral("Counter"), 0);
        QCOMPARE(folder.read(kIni), QByteArray("[AISettings]\r\nCounter=0\r\n"));
        // The section is found in a different case right after the write, through the same object.
        QVERIFY(ini.SectionExists(QStringLiteral("aisettings")));
    }

    // The main window's close into a fresh file, then the tagger's close, then a second run's
    // close: sections stand in the order of the first writes, and later writes only change
    // values or add keys at the end of their section.
    void closeSequenceBuildsTheFileInOrder() {
        // Each step opens its own IniFile on the same path, so every run builds on the file the
        // previous step left on disk.
        TestFolder folder;
        const QString path = folder.file(kIni);
        auto mainClose = [&](int width, const QString& spell) {
            IniFile ini(path);
            ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), width);
            ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 806);
            ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 10);
            ini.WriteInteger(QStringLiteral("MainForm"), QStringLiteral("Top"), -8);
            ini.WriteInteger(QStringLiteral("ActiveRecord"), QStringLiteral("ID"), -1);
            ini.WriteInteger(QStringLiteral("Ribbon"), QStringLiteral("Layout"), 0);
            for (const char* key : {"SpellAsYouType", "SpellTitle", "SpellDesc", "SpellKeys",
                                    "SpellSummary", "SpellBatchTitle", "SpellBatchKeys"})
                ini.WriteString(QStringLiteral("SpellCheck"), QString::fromLatin1(key), spell);
            ini.WriteInteger(QStringLiteral("Annotation"), QStringLiteral("FontSize"), 10);
            ini.WriteString(QStringLiteral("Annotation"), QStringLiteral("FontStyle"),
                            QStringLiteral("Regular"));
            ini.WriteInteger(QStringLiteral("Annotation"), QStringLiteral("FontColor"), 0);
            ini.WriteInteger(QStringLiteral("AISettings"), QStringLiteral("Counter"), 3);
            ini.WriteString(QStringLiteral("Database"), QStringLiteral("FileName"),
                            QStringLiteral("DB\\KeywordsDB.db"));
        };
        // Builds the seven spell lines in the same order as mainClose writes them, each holding
        // the same value.
        auto spellLines = [](const QByteArray& v) {
            QByteArray lines;
            for (const char* key : {"SpellAsYouType", "SpellTitle", "SpellDesc", "SpellKeys",
                                    "SpellSummary", "SpellBatchTitle", "SpellBatchKeys"})
                lines += QByteArray(key) + '=' + v + "\r\n";
            return lines;
        };
        // width and spell are the only values that change between runs; aiExtra holds keys
        // appended to AISettings, and tail holds sections added after Database.
        auto expected = [&](const QByteArray& width, const QByteArray& spell,
                            const QByteArray& aiExtra, const QByteArray& tail) {
            return "[MainForm]\r\nWidth=" + width +
                   "\r\nHeight=806\r\nLeft=10\r\nTop=-8\r\n"
                   "\r\n[ActiveRecord]\r\nID=-1\r\n"
                   "\r\n[Ribbon]\r\nLayout=0\r\n"
                   "\r\n[SpellCheck]\r\n" +
                   spellLines(spell) +
                   "\r\n[Annotation]\r\nFontSize=10\r\nFontStyle=Regular\r\nFontColor=0\r\n"
                   "\r\n[AISettings]\r\nCounter=3\r\n" +
                   aiExtra + "\r\n[Database]\r\nFileName=DB\\KeywordsDB.db\r\n" + tail;
        };

        // On a fresh file the sections stand in the order of their first writes, each after one
        // blank line, with keys in the order written.
        mainClose(1067, QStringLiteral("True"));
        QCOMPARE(folder.read(kIni), expected("1067", "True", "", ""));

        {
            // The tagger's new section goes to the end of the file, and its two AISettings keys
            // follow Counter=3, before the blank line ahead of Database.
            IniFile tagger(path);
            tagger.WriteInteger(QStringLiteral("frmAITagger"), QStringLiteral("Width"), 900);
            tagger.WriteInteger(QStringLiteral("AISettings"), QStringLiteral("AgencyIndex"), 1);
            tagger.WriteBool(QStringLiteral("AISettings"), QStringLiteral("AgenticChecked"), false);
        }
        const QByteArray tagged = expected("1067", "True", "AgencyIndex=1\r\nAgenticChecked=0\r\n",
                                           "\r\n[frmAITagger]\r\nWidth=900\r\n");
        QCOMPARE(folder.read(kIni), tagged);

        // The second run only changes values in place: Width becomes 1200 and every spell value
        // "False", while the tagger's keys and section stay where they are.
        mainClose(1200, QStringLiteral("False"));
        QCOMPARE(folder.read(kIni),
                 expected("1200", "False", "AgencyIndex=1\r\nAgenticChecked=0\r\n",
                          "\r\n[frmAITagger]\r\nWidth=900\r\n"));
    }

    // The main window and the tagger each open the file for their own handler; a writer must
    // not drop what the other stored after it read the file.
    void writerKeepsKeysStoredByAnotherWriter() {
        TestFolder folder;
        folder.write(kIni, "[AISettings]\r\nCounter=1\r\n");
        // Both objects are built before either writes, so the second must take its starting point
        // from the file at write time; otherwise Counter would go back to 1.
        IniFile first(folder.file(kIni));
        IniFile second(folder.file(kIni));
        first.WriteInteger(QStringLiteral("AISettings"), QStringLiteral("Counter"), 5);
        second.WriteInteger(QStringLiteral("AISettings"), QStringLiteral("KeysFrom"), 30);
        QCOMPARE(folder.read(kIni), QByteArray("[AISettings]\r\nCounter=5\r\nKeysFrom=30\r\n"));
        // After writing, the second object also reads the value that the first one stored.
        QCOMPARE(second.ReadInteger(QStringLiteral("AISettings"), QStringLiteral("Counter"), 0), 5);
    }

    void keepsPermissions() {
        TestFolder folder;
        folder.write(kIni, "[A]\r\nK=1\r\n");
        const QString path = folder.file(kIni);
        // Owner read and write plus group read; after the write, modeBits must return exactly this
        // mode.
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, mode));
        IniFile ini(path);
        ini.WriteInteger(QStringLiteral("A"), QStringLiteral("K"), 2);
        QCOMPARE(folder.read(kIni), QByteArray("[A]\r\nK=2\r\n"));
        QCOMPARE(modeBits(path), mode);
    }

    // The reason is the system's text for each failure, and it is expected after the path and a CR
    // LF in the error message.
    void refusedWrite_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "file"
                                        << "Permission denied";
        QTest::newRow("read-only folder") << "folder"
                                          << "Permission denied";
        QTest::newRow("path is a folder") << "directory"
                                          << "Is a directory";
        QTest::newRow("folder missing") << "missing"
                                        << "No such file or directory";
    }
    // "directory" puts a folder where the file should be, "missing" points into a folder that was
    // never made, "file" makes the file read-only, and the remaining kind makes its folder
    // read-only.
    void refusedWrite() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestFolder folder;
        const QByteArray content("[MainForm]\r\nWidth=640\r\n");
        const QString settingsFolder = folder.file(QStringLiteral("settings"));
        QString path = settingsFolder + QLatin1Char('/') + kIni;
        QDir().mkpath(settingsFolder);
        // ExeOwner stays set so the owner can still enter the folder and open the file inside it;
        // only creating or replacing entries is refused.
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOwner;
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("missing")) {
            path = folder.file(QStringLiteral("gone/") + kIni);
        } else {
            folder.write(QStringLiteral("settings/") + kIni, content);
            if (kind == QLatin1String("file"))
                QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner |
                                                        QFileDevice::ReadGroup |
                                                        QFileDevice::ReadOther));
            else
                QVERIFY(QFile::setPermissions(settingsFolder, readOnly));
        }
        // Listed before and after the write, so any file the attempt leaves in the folder shows up
        // as a difference.
        const QStringList entriesBefore = QDir(settingsFolder).entryList(QDir::AllEntries);

        IniFile ini(path);
        const QString error = refusalOf(ini);
        const QStringList entriesAfter = QDir(settingsFolder).entryList(QDir::AllEntries);
        // Write access is given back before any check, because a failing QCOMPARE returns from the
        // test at once and would skip a restore placed after it.
        QFile::setPermissions(settingsFolder, readOnly | QFileDevice::WriteOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QCOMPARE(error,
                 QStringLiteral("Unable to write to ") + path + QStringLiteral("\r\n") + reason);
        QCOMPARE(entriesAfter, entriesBefore); // no temporary file left behind
        if (kind == QLatin1String("directory")) {
            QVERIFY(QFileInfo(path).isDir());
        } else if (kind == QLatin1String("missing")) {
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
            // After the refused write, the object still reads the old 640, so the new value is not
            // kept in memory.
            QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 640);
        }
    }
};

// Builds main() with an application object that has no GUI, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
