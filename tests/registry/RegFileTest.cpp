// The .reg text: what goes in comes back out, the bytes are fixed by the content alone,
// and every malformed line is named.

#include "registry/RegFile.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

struct Awkward {
    const char* label;
    QString text;
    const char* written; // how it stands between the quotes in the file
};

const Awkward awkward[] = {
    {"empty", QString(), ""},
    {"plain", u8("InterBase Database"), "InterBase Database"},
    {"quotes", u8("say \"hi\""), "say \\\"hi\\\""},
    {"backslashes", u8("C:\\Apps\\tool.exe,0"), "C:\\\\Apps\\\\tool.exe,0"},
    {"trailing backslash", u8("C:\\Apps\\"), "C:\\\\Apps\\\\"},
    {"quoted command", u8("\"C:\\Program Files\\t.exe\" \"%1\""), "\\\"C:\\\\Program Files\\\\t.exe\\\" \\\"%1\\\""},
    {"line breaks", u8("one\ntwo\r\nthree"), "one\\ntwo\\r\\nthree"},
    {"non-ASCII", u8("Datenbank \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"),
     "Datenbank \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
    {"brackets and equals", u8("[x]=@;\"y\"="), "[x]=@;\\\"y\\\"="},
    {"blanks at the ends", u8("  padded  "), "  padded  "},
};

TEST(RegFile, AwkwardStringsRoundTripWithTheirEscapes) {
    for (const Awkward& a : awkward) {
        SCOPED_TRACE(a.label);
        RegFile file;
        file.setString(HKEY_CLASSES_ROOT, u8("K"), QString(), a.text);
        file.setString(HKEY_CLASSES_ROOT, u8("K"), a.text.isEmpty() ? u8("n") : a.text, a.text);
        const QByteArray bytes = file.serialize();
        const QByteArray quoted = QByteArray("\"") + a.written + "\"";
        EXPECT_TRUE(bytes.contains("@=" + quoted + "\n")) << bytes.constData();

        RegFile back;
        QString error;
        ASSERT_TRUE(back.parse(bytes, error)) << error.toStdString();
        const RegFile::Key* key = back.find(HKEY_CLASSES_ROOT, u8("K"));
        ASSERT_NE(key, nullptr);
        ASSERT_NE(RegFile::findValue(*key, QString()), nullptr);
        EXPECT_EQ(RegFile::findValue(*key, QString())->data, a.text);
        const RegFile::Value* named = RegFile::findValue(*key, a.text.isEmpty() ? u8("n") : a.text);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->data, a.text);
        EXPECT_EQ(back.serialize(), bytes);
    }
}

TEST(RegFile, LayoutIsFixedByContentNotByOrderOfCreation) {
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
    EXPECT_FALSE(file.createKey(HKEY_CLASSES_ROOT, u8("INTERBASE database FILE")));
    file.setString(HKEY_CLASSES_ROOT, u8("interbase database file\\DefaultIcon"), u8("NAME"), u8("2"));
    file.setString(HKEY_CLASSES_ROOT, u8("INTERBASE DATABASE FILE"), u8("nAmE"), u8("3"));

    EXPECT_TRUE(file.holdsString(HKEY_CLASSES_ROOT, u8("interbase DATABASE file"), u8("name"), u8("3")));
    EXPECT_FALSE(file.holdsString(HKEY_CLASSES_ROOT, u8("interbase DATABASE file"), u8("name"), u8("three")));
    EXPECT_EQ(file.subKeys(HKEY_CLASSES_ROOT, u8("INTERBASE DATABASE FILE")), QStringList{u8("DefaultIcon")});
    EXPECT_EQ(file.serialize(), QByteArray("REGEDIT4\n\n"
                                           "[HKEY_CLASSES_ROOT\\InterBase Database File]\n\"Name\"=\"3\"\n\n"
                                           "[HKEY_CLASSES_ROOT\\InterBase Database File\\DefaultIcon]\n"
                                           "\"NAME\"=\"2\"\n\n"));
}

TEST(RegFile, ReadsWhatEditorsWriteAndKeepsOtherValueTypes) {
    const QByteArray text = "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
                            "; exported by hand\r\n"
                            "[hkey_classes_root\\.gdb]\r\n"
                            "@ = \"InterBase Database File\"\r\n"
                            "\"Count\"=dword:00000002\r\n"
                            "\"Blob\"=hex:01,02,\\\r\n"
                            "  03,04\r\n"
                            "[HKEY_CLASSES_ROOT\\Deep\\Er]\r\n";
    RegFile file;
    QString error;
    ASSERT_TRUE(file.parse(text, error)) << error.toStdString();
    EXPECT_TRUE(file.holdsString(HKEY_CLASSES_ROOT, u8(".gdb"), QString(), u8("InterBase Database File")));
    EXPECT_TRUE(file.contains(HKEY_CLASSES_ROOT, u8("Deep")));
    EXPECT_EQ(file.serialize(), QByteArray("REGEDIT4\n\n"
                                           "[HKEY_CLASSES_ROOT\\.gdb]\n@=\"InterBase Database File\"\n"
                                           "\"Blob\"=hex:01,02,03,04\n\"Count\"=dword:00000002\n\n"
                                           "[HKEY_CLASSES_ROOT\\Deep]\n\n"
                                           "[HKEY_CLASSES_ROOT\\Deep\\Er]\n\n"));
}

TEST(RegFile, EmptyTextIsAnEmptyRegistry) {
    RegFile file;
    QString error;
    EXPECT_TRUE(file.parse(QByteArray(), error));
    EXPECT_TRUE(file.parse(" \n\n", error));
    EXPECT_EQ(file.keyCount(), 0u);
    EXPECT_EQ(file.serialize(), QByteArray("REGEDIT4\n\n"));
}

TEST(RegFile, MalformedTextNamesItsLine) {
    const struct {
        QByteArray text;
        const char* error;
    } cases[] = {
        {"Windows Registry Editor Version 5.00\n", "line 1: the file does not start with REGEDIT4"},
        {"REGEDIT4\n\n@=\"x\"\n", "line 3: a value before the first key"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\nnonsense\n", "line 3: neither a key, a value nor a comment"},
        {"REGEDIT4\n[HKEY_NOWHERE\\a]\n", "line 2: unknown root key in [HKEY_NOWHERE\\a]"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a\n", "line 2: a key line without its closing bracket"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a\\\\b]\n", "line 2: the key path \"a\\\\b\" holds an empty key name"},
        {"REGEDIT4\n[-HKEY_CLASSES_ROOT\\a]\n", "line 2: an entry that removes a key"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"x\"=-\n", "line 3: an entry that removes a value"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"open\n", "line 3: a string without its closing quote"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"a\\tb\"\n", "line 3: unknown escape \\t in a string"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"a\" x\n", "line 3: text after the closing quote"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"x\" \"y\"\n", "line 3: a value name without \"=\""},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=42\n", "line 3: a value of unknown type"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n\"b\"=hex:01,\\\n", "line 3: the file ends inside a value"},
        {"REGEDIT4\n[HKEY_CLASSES_ROOT\\a]\n@=\"\xff\xfe\"\n", "line 3: not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        RegFile file;
        QString error;
        EXPECT_FALSE(file.parse(c.text, error));
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST(RegFile, RefusesWhatALineCannotHold) {
    EXPECT_TRUE(RegFile::invalidPath(u8("a\\b c\\d")).isEmpty());
    for (const char* bad : {"\\a", "a\\", "a\\\\b", "a\nb"}) {
        EXPECT_FALSE(RegFile::invalidPath(u8(bad)).isEmpty()) << bad;
    }
    EXPECT_FALSE(RegFile::invalidText(QString(u8("a")) + QChar(0)).isEmpty());
}

} // namespace
