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
        file.setString(HKEY_CLASSES_ROOT, u8("K"), QString(), a.text);
        file.setString(HKEY_CLASSES_ROOT, u8("K"), a.text.isEmpty() ? u8("n") : a.text, a.text);
        const QByteArray bytes = file.serialize();
        const QByteArray quoted = QByteArray("\"") + a.written + "\"";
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
    const brenmoor::core::Result<> parsed = file.parse(text);
    ASSERT_TRUE(parsed) << parsed.error().message().toStdString();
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
    EXPECT_TRUE(file.parse(QByteArray()));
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
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message().toStdString(), c.error);
    }
}

TEST(RegFile, RefusesWhatALineCannotHold) {
    EXPECT_TRUE(RegFile::checkPath(u8("a\\b c\\d")));
    for (const char* bad : {"\\a", "a\\", "a\\\\b", "a\nb"}) {
        EXPECT_FALSE(RegFile::checkPath(u8(bad))) << bad;
    }
    EXPECT_FALSE(RegFile::checkText(QString(u8("a")) + QChar(0)));
}

} // namespace
