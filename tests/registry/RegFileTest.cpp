// The .reg text: what goes in comes back out, a rewrite keeps what a person wrote (comments,
// order), a file built here is fixed by its content alone, and every malformed line is named.

#include "registry/RegFile.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brenmoor::registry;

namespace {

// Checks RegFile by exact bytes: a test fills a model through setString and createKey or through
// parse, and compares what serialize returns with a literal text. Several tests run a table of
// cases, each with a fresh RegFile and a SCOPED_TRACE that names the failing row, so no case
// depends on the one before it. The tables hold C string literals, which are read as UTF-8
// wherever a QString is wanted. The last two tests turn to refusals, by the message of a failed
// parse and by the static checks on paths and texts.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// One string in both its forms: text is what the model holds, written is its escaped form in UTF-8
// bytes without the surrounding quotes.
struct Awkward {
    const char* label;
    QString text;
    const char* written; // how it stands between the quotes in the file
};

const Awkward awkward[] = {
    {.label = "empty", .text = QString(), .written = ""},
    {.label = "plain", .text = u8("InterBase Database"), .written = "InterBase Database"},
    {.label = "quotes", .text = u8("say \"hi\""), .written = "say \\\"hi\\\""},
    {.label = "backslashes", .text = u8("C:\\Apps\\tool.exe,0"), .written = "C:\\\\Apps\\\\tool.exe,0"},
    {.label = "trailing backslash", .text = u8("C:\\Apps\\"), .written = "C:\\\\Apps\\\\"},
    {.label = "quoted command",
     .text = u8("\"C:\\Program Files\\t.exe\" \"%1\""),
     .written = "\\\"C:\\\\Program Files\\\\t.exe\\\" \\\"%1\\\""},
    {.label = "line breaks", .text = u8("one\ntwo\r\nthree"), .written = "one\\ntwo\\r\\nthree"},
    {.label = "non-ASCII",
     .text = u8("Datenbank \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"),
     .written = "Datenbank \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
    {.label = "brackets and equals", .text = u8("[x]=@;\"y\"="), .written = "[x]=@;\\\"y\\\"="},
    {.label = "blanks at the ends", .text = u8("  padded  "), .written = "  padded  "},
};

TEST(RegFile, AwkwardStringsRoundTripWithTheirEscapes) {
    for (const Awkward& a : awkward) {
        SCOPED_TRACE(a.label);
        RegFile file;
        // The empty value name is the key's default value, which the file writes as @ without
        // quotes.
        file.setString(HKEY_CLASSES_ROOT, u8("K"), QString(), a.text);
        // The same text also serves as a value name, so names go through the same escaping as
        // data. An empty text cannot, since it would name the default value again, so "n" stands
        // in.
        file.setString(HKEY_CLASSES_ROOT, u8("K"), a.text.isEmpty() ? u8("n") : a.text, a.text);
        const QByteArray bytes = file.serialize();
        const QByteArray quoted = QByteArray("\"") + a.written + "\"";
        // Matching from @= to the line feed pins the whole line, so a stray character after the
        // closing quote would show.
        EXPECT_TRUE(bytes.contains("@=" + quoted + "\n")) << bytes.constData();

        RegFile back;
        const brenmoor::core::Result<> parsed = back.parse(bytes);
        ASSERT_TRUE(parsed) << parsed.error().message().toStdString();
        const RegFile::Key* key = back.find(HKEY_CLASSES_ROOT, u8("K"));
        ASSERT_NE(key, nullptr);
        ASSERT_NE(RegFile::findValue(*key, QString()), nullptr);
        EXPECT_EQ(RegFile::findValue(*key, QString())->data, a.text);
        const RegFile::Value* named = RegFile::findValue(*key, a.text.isEmpty() ? u8("n") : a.text);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->data, a.text);
        // Writing the parsed model again must give the same bytes, which also covers the named
        // value that was not compared as text above.
        EXPECT_EQ(back.serialize(), bytes);
    }
}

TEST(RegFile, LayoutIsFixedByContentNotByOrderOfCreation) {
    // The calls run deepest key first and put value b before A; the second file below makes the
    // same calls in exactly the reverse order.
    RegFile a;
    a.setString(HKEY_CLASSES_ROOT, u8("Type\\Shell\\Open\\Command"), QString(), u8("x"));
    a.setString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("Type"));
    a.createKey(HKEY_CURRENT_USER, u8("Empty"));
    a.setString(HKEY_CLASSES_ROOT, u8("Type"), u8("b"), u8("2"));
    a.setString(HKEY_CLASSES_ROOT, u8("Type"), u8("A"), u8("1"));
    a.setString(HKEY_CLASSES_ROOT, u8("Type"), QString(), u8("T"));
    a.createKey(HKEY_CLASSES_ROOT, u8("Type Two"));

    RegFile b;
    b.createKey(HKEY_CLASSES_ROOT, u8("Type Two"));
    b.setString(HKEY_CLASSES_ROOT, u8("Type"), QString(), u8("T"));
    b.setString(HKEY_CLASSES_ROOT, u8("Type"), u8("A"), u8("1"));
    b.setString(HKEY_CLASSES_ROOT, u8("Type"), u8("b"), u8("2"));
    b.createKey(HKEY_CURRENT_USER, u8("Empty"));
    b.setString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("Type"));
    b.setString(HKEY_CLASSES_ROOT, u8("Type\\Shell\\Open\\Command"), QString(), u8("x"));

    // Type\Shell and Type\Shell\Open were never asked for, yet they get sections of their own as
    // parents of Command. "Type Two" follows the whole Type subtree although a blank sorts before
    // a backslash, so paths have to be compared name by name, not as plain strings. Within a key
    // the default value comes first, then A and b.
    const QByteArray expected = "REGEDIT4\n\n"
                                "[HKEY_CLASSES_ROOT\\.gdb]\n@=\"Type\"\n\n"
                                "[HKEY_CLASSES_ROOT\\Type]\n@=\"T\"\n\"A\"=\"1\"\n\"b\"=\"2\"\n\n"
                                "[HKEY_CLASSES_ROOT\\Type\\Shell]\n\n"
                                "[HKEY_CLASSES_ROOT\\Type\\Shell\\Open]\n\n"
                                "[HKEY_CLASSES_ROOT\\Type\\Shell\\Open\\Command]\n@=\"x\"\n\n"
                                "[HKEY_CLASSES_ROOT\\Type Two]\n\n"
                                "[HKEY_CURRENT_USER\\Empty]\n\n";
    EXPECT_EQ(a.serialize(), expected);
    EXPECT_EQ(b.serialize(), expected);
}

TEST(RegFile, NamesIgnoreCaseAndKeepTheFirstSpelling) {
    RegFile file;
    file.setString(HKEY_CLASSES_ROOT, u8("InterBase Database File"), u8("Name"), u8("1"));
    // Differs from the existing key in letter case alone, so it must find that key and not add a
    // second one, as the count of 1 shows.
    file.createKey(HKEY_CLASSES_ROOT, u8("INTERBASE database FILE"));
    EXPECT_EQ(file.keyCount(), 1u);
    // The parent is named in another case here, yet the subkey's section below carries the
    // parent's first spelling.
    file.setString(HKEY_CLASSES_ROOT, u8("interbase database file\\DefaultIcon"), u8("NAME"), u8("2"));
    // Replaces the data "1" under the name first given; the output has "Name"="3", not "nAmE".
    file.setString(HKEY_CLASSES_ROOT, u8("INTERBASE DATABASE FILE"), u8("nAmE"), u8("3"));

    EXPECT_TRUE(file.holdsString(HKEY_CLASSES_ROOT, u8("interbase DATABASE file"), u8("name"), u8("3")));
    EXPECT_FALSE(file.holdsString(HKEY_CLASSES_ROOT, u8("interbase DATABASE file"), u8("name"), u8("three")));
    // A subkey is listed by its own name, not by its full path.
    EXPECT_EQ(file.subKeys(HKEY_CLASSES_ROOT, u8("INTERBASE DATABASE FILE")), QStringList{u8("DefaultIcon")});
    EXPECT_EQ(file.serialize(), QByteArray("REGEDIT4\n\n"
                                           "[HKEY_CLASSES_ROOT\\InterBase Database File]\n\"Name\"=\"3\"\n\n"
                                           "[HKEY_CLASSES_ROOT\\InterBase Database File\\DefaultIcon]\n"
                                           "\"NAME\"=\"2\"\n\n"));
}

TEST(RegFile, ReadsWhatEditorsWriteAndKeepsOtherValueTypes) {
    // Gathers the variations to accept: a byte order mark, CRLF line ends, a root key in lower
    // case, blanks around the equals sign, and a hex value continued on the next line by a
    // trailing backslash.
    const QByteArray text = "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
                            "; exported by hand\r\n"
                            "[hkey_classes_root\\.gdb]\r\n"
                            "@ = \"InterBase Database File\"\r\n"
                            "\"Count\"=dword:00000002\r\n"
                            "\"Blob\"=hex:01,02,\\\r\n"
                            "  03,04\r\n"
                            "[HKEY_CLASSES_ROOT\\Deep\\Er]\r\n";
    RegFile file;
    const brenmoor::core::Result<> parsed = file.parse(text);
    ASSERT_TRUE(parsed) << parsed.error().message().toStdString();
    EXPECT_TRUE(file.holdsString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("InterBase Database File")));
    // The text names only Deep\Er; parsing it adds the parent.
    EXPECT_TRUE(file.contains(HKEY_CLASSES_ROOT, u8("Deep")));
    // The rewrite drops the mark and the carriage returns, spells the root key in capitals and
    // joins the hex value into one line. No blank lines are put between the sections, since the
    // text had none there, and the added Deep stands just before Deep\Er.
    EXPECT_EQ(file.serialize(), QByteArray("REGEDIT4\n\n"
                                           "; exported by hand\n"
                                           "[HKEY_CLASSES_ROOT\\.gdb]\n@=\"InterBase Database File\"\n"
                                           "\"Count\"=dword:00000002\n\"Blob\"=hex:01,02,03,04\n"
                                           "[HKEY_CLASSES_ROOT\\Deep]\n"
                                           "[HKEY_CLASSES_ROOT\\Deep\\Er]\n"));
}

// A file of someone's own: the layout a rewrite must keep.
const QByteArray handWritten = "REGEDIT4\n"
                               "; Written by hand: keep these notes.\n"
                               "\n"
                               "[HKEY_CLASSES_ROOT\\Zeta]\n"
                               "; the description comes first here\n"
                               "@=\"Zeta file\"\n"
                               "\"Second\"=\"2\"\n"
                               "\"First\"=\"1\"\n"
                               "\n"
                               "  ; indented, before a key\n"
                               "[HKEY_CLASSES_ROOT\\Alpha]\n"
                               "\"Icon\"=\"a.png\"\n"
                               "; the end\n";

// Works on its own copy, so handWritten stays as it is. It changes every occurrence of from, and
// returns the text unchanged when there is none, so from must match exactly one place for a case
// to expect the right edit.
QByteArray replaced(QByteArray text, const char* from, const char* to) {
    return text.replace(from, to);
}

TEST(RegFile, ARewriteKeepsCommentsAndTheOrderOfWhatWasThere) {
    // New entries go beside what they belong to: Zeta\Shell follows Zeta's last value instead of
    // going to the end, and Omega goes after the last key but before the closing comment. Repeated
    // names merge into the first one. With x=1 under A and then X=2 and y=3 under a, one key A
    // remains: x keeps its place and spelling but takes the later data 2, the comment stays after
    // it, and y follows.
    const struct {
        const char* label;
        QByteArray before;
        std::function<void(RegFile&)> edit;
        QByteArray after;
    } cases[] = {
        {.label = "untouched", .before = handWritten, .edit = [](RegFile&) {}, .after = handWritten},
        {.label = "a value changed in place",
         .before = handWritten,
         .edit = [](RegFile& f) { f.setString(HKEY_CLASSES_ROOT, u8("zeta"), u8("SECOND"), u8("two")); },
         .after = replaced(handWritten, "\"Second\"=\"2\"", "\"Second\"=\"two\"")},
        {.label = "new values after the one sorting before them",
         .before = handWritten,
         .edit =
             [](RegFile& f) {
                 // Name sorts after Icon and lands behind it; the default value sorts first and so
                 // goes ahead of Icon, though it is set last.
                 f.setString(HKEY_CLASSES_ROOT, u8("Alpha"), u8("Name"), u8("n"));
                 f.setString(HKEY_CLASSES_ROOT, u8("Alpha"), QString(), u8("Alpha file"));
             },
         .after =
             replaced(handWritten, "\"Icon\"=\"a.png\"\n", "@=\"Alpha file\"\n\"Icon\"=\"a.png\"\n\"Name\"=\"n\"\n")},
        {.label = "a new subkey beside its parent",
         .before = handWritten,
         .edit = [](RegFile& f) { f.setString(HKEY_CLASSES_ROOT, u8("Zeta\\Shell"), QString(), u8("open")); },
         .after = replaced(handWritten, "\"First\"=\"1\"\n",
                           "\"First\"=\"1\"\n\n[HKEY_CLASSES_ROOT\\Zeta\\Shell]\n@=\"open\"\n")},
        {.label = "a new key appended",
         .before = handWritten,
         .edit = [](RegFile& f) { f.setString(HKEY_CLASSES_ROOT, u8("Omega"), QString(), u8("o")); },
         .after = replaced(handWritten, "; the end\n", "\n[HKEY_CLASSES_ROOT\\Omega]\n@=\"o\"\n; the end\n")},
        {.label = "a key and a value named twice",
         .before = "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n\"x\"=\"1\"\n; again\n"
                   "[HKEY_CLASSES_ROOT\\a]\n\"X\"=\"2\"\n\"y\"=\"3\"\n",
         .edit = [](RegFile&) {},
         .after = "REGEDIT4\n[HKEY_CLASSES_ROOT\\A]\n\"x\"=\"2\"\n; again\n\"y\"=\"3\"\n"},
        {.label = "a key after its subkey",
         .before = "REGEDIT4\n[HKEY_CLASSES_ROOT\\A\\B]\n; then the parent\n[HKEY_CLASSES_ROOT\\A]\n",
         .edit = [](RegFile&) {},
         .after = "REGEDIT4\n[HKEY_CLASSES_ROOT\\A\\B]\n; then the parent\n[HKEY_CLASSES_ROOT\\A]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegFile file;
        ASSERT_TRUE(file.parse(c.before));
        c.edit(file);
        EXPECT_EQ(file.serialize(), c.after);
        // What this class wrote reads back as the same model and the same bytes.
        RegFile again;
        // Parses the expected text, not the output of file, so the model is compared with one that
        // never went through the edit.
        ASSERT_TRUE(again.parse(c.after));
        EXPECT_TRUE(again == file);
        EXPECT_EQ(again.serialize(), c.after);
    }
}

TEST(RegFile, EmptyTextIsAnEmptyRegistry) {
    RegFile file;
    EXPECT_TRUE(file.parse(QByteArray()));
    // Blanks and line feeds alone count as empty too, so the missing REGEDIT4 header is no error
    // here; the header is still written on output.
    EXPECT_TRUE(file.parse(" \n\n"));
    EXPECT_EQ(file.keyCount(), 0u);
    EXPECT_EQ(file.serialize(), QByteArray("REGEDIT4\n\n"));
}

TEST(RegFile, MalformedTextNamesItsLine) {
    const struct {
        QByteArray text;
        const char* error;
    } cases[] = {
        {.text = "Windows Registry Editor Version 5.00\n", .error = "line 1: the file does not start with REGEDIT4"},
        {.text = "REGEDIT4\n\n@=\"x\"\n", .error = "line 3: a value before the first key"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\nnonsense\n",
         .error = "line 3: neither a key, a value nor a comment"},
        {.text = "REGEDIT4\n[HKEY_NOWHERE\\a]\n", .error = "line 2: unknown root key in [HKEY_NOWHERE\\a]"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a\n", .error = "line 2: a key line without its closing bracket"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a\\\\b]\n",
         .error = "line 2: the key path \"a\\\\b\" holds an empty key name"},
        {.text = "REGEDIT4\n[-HKEY_CLASSES_ROOT\\a]\n", .error = "line 2: an entry that removes a key"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"x\"=-\n", .error = "line 3: an entry that removes a value"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"open\n", .error = "line 3: a string without its closing quote"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"a\\tb\"\n", .error = "line 3: unknown escape \\t in a string"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"a\" x\n", .error = "line 3: text after the closing quote"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"x\" \"y\"\n", .error = "line 3: a value name without \"=\""},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=42\n", .error = "line 3: a value of unknown type"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"b\"=hex:01,\\\n",
         .error = "line 3: the file ends inside a value"},
        {.text = "REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"\xff\xfe\"\n", .error = "line 3: not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        RegFile file;
        const brenmoor::core::Result<> parsed = file.parse(c.text);
        // Stops the test here on an unexpected success, because the next line reads the error,
        // which only a failed result has.
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message().toStdString(), c.error);
    }
}

TEST(RegFile, RefusesWhatALineCannotHold) {
    EXPECT_TRUE(RegFile::checkPath(u8("a\\b c\\d")));
    // A backslash at the start, at the end or doubled leaves an empty key name. A line break would
    // split the key line, which has no escapes, whereas a string value can write it as \n.
    for (const char* bad : {"\\a", "a\\", "a\\\\b", "a\nb"}) {
        EXPECT_FALSE(RegFile::checkPath(u8(bad))) << bad;
    }
    // The NUL is appended as a QChar because u8 reads a C string and would stop at a NUL inside
    // the literal.
    EXPECT_FALSE(RegFile::checkText(QString(u8("a")) + QChar(0)));
    // Half of a surrogate pair has no UTF-8 bytes; a whole pair is a character like any other.
    const QString half(QChar(0xd800));
    // The path is well formed up to its last name, so only the lone surrogate can be what is
    // refused.
    EXPECT_FALSE(RegFile::checkPath(u8("a\\") + half));
    EXPECT_FALSE(RegFile::checkText(u8("a") + half));
    EXPECT_TRUE(RegFile::checkText(u8("\xf0\x9f\x98\x80")));
}

} // namespace
