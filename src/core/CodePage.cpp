/*
 * Converts between QString and the bytes of a numbered code page, using iconv with UTF-8 as the
 * form in between. The default pages come from environment variables, read afresh on every call.
 * Input that cannot be converted gives a failure naming the character or the byte offset, never a
 * silent substitute; convert() is decode() followed by encode(), so it passes on the failure of
 * either.
 */
#include "core/CodePage.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace brenmoor::core::codepage {

namespace {

// An unset or blank variable means UTF-8, and "1252" gives 1252. Text such as "abc", "0" or "-5"
// gives -1, which encode() and decode() refuse, so a mistyped setting shows up as a failure
// instead of passing for UTF-8.
int fromEnv(const char* var) {
    const QByteArray value = qgetenv(var).trimmed();
    if (value.isEmpty()) {
        return Utf8;
    }
    bool ok = false;
    const int cp = value.toInt(&ok);
    return ok && cp > 0 ? cp : -1;
}

// Runs iconv over the whole input. On EILSEQ/EINVAL, badOffset is where the input stopped.
bool runIconv(const QByteArray& from, const QByteArray& to, const QByteArray& in, QByteArray& out, qsizetype& badOffset,
              QString& error) {
    // Staying at -1 tells the callers that iconv_open failed and error holds the reason; for bad
    // input error stays empty and the offset is set.
    badOffset = -1;
    iconv_t cd = ::iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        error = QStringLiteral("Conversion from %1 to %2 is not supported.")
                    .arg(QString::fromLatin1(from), QString::fromLatin1(to));
        return false;
    }
    out.resize(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    bool ok = true;
    while (inLeft > 0) {
        if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                // The resize may move the buffer, so the write position is kept as an offset and
                // the pointer rebuilt from it. iconv has already advanced inPtr and inLeft past
                // what it converted, so the next round resumes there. Ten input bytes start with
                // 56 of output, then 112.
                const qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            badOffset = inPtr - in.constData();
            ok = false;
            break;
        }
    }
    // Cuts the spare room off, leaving just the bytes iconv wrote.
    out.resize(outPtr - out.data());
    ::iconv_close(cd);
    return ok;
}

// The iconv name of a page: 65001 is "UTF-8", others "CP<n>".
QByteArray iconvName(int codePage) {
    return codePage == Utf8 ? QByteArrayLiteral("UTF-8") : "CP" + QByteArray::number(codePage);
}

QString pageName(int codePage) {
    return codePage == Utf8 ? QStringLiteral("65001 (UTF-8)") : QString::number(codePage);
}

// Checks the sign only; whether iconv knows the page comes out when the conversion is opened.
bool validPage(int codePage) {
    return codePage > 0;
}

Error invalidPage() {
    return fail(QStringLiteral("The code page setting is not a number."));
}

} // namespace

int ansi() {
    return fromEnv("BRENMOOR_ANSI_CP");
}

int oem() {
    return fromEnv("BRENMOOR_OEM_CP");
}

Result<QByteArray> encode(const QString& text, int codePage) {
    if (!validPage(codePage)) {
        return invalidPage();
    }
    // A lone surrogate is no character of any page; toUtf8() would make it a "?" unasked.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is stepped over as one character, so the next branch sees only halves
        // without a partner.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            return fail(QStringLiteral("The text holds an unpaired surrogate U+%1.")
                            .arg(QString::number(c.unicode(), 16).toUpper()));
        }
    }
    const QByteArray utf8 = text.toUtf8();
    if (codePage == Utf8) {
        return utf8;
    }
    QByteArray out;
    qsizetype bad = -1;
    QString error;
    if (runIconv("UTF-8", iconvName(codePage), utf8, out, bad, error)) {
        return out;
    }
    if (bad < 0) {
        return fail(error);
    }
    // Name the character where iconv stopped.
    const QString rest = QString::fromUtf8(utf8.mid(bad));
    // iconv stops at the start of a character, so rest begins with the culprit, which takes two
    // UTF-16 units beyond U+FFFF. For "aЖ" and page 1252, bad is 1 and the message names U+0416.
    const QString ch = rest.isEmpty() ? QString() : rest.left(rest.at(0).isHighSurrogate() ? 2 : 1);
    const char32_t code = ch.isEmpty() ? 0 : ch.toUcs4().value(0);
    return fail(
        QStringLiteral("The character \"%1\" (U+%2) cannot be represented in code page %3.")
            .arg(ch, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')), pageName(codePage)));
}

Result<QString> decode(const QByteArray& bytes, int codePage) {
    if (!validPage(codePage)) {
        return invalidPage();
    }
    QByteArray utf8;
    qsizetype bad = -1;
    QString error;
    if (codePage == Utf8) {
        // Validate through iconv, which rejects malformed sequences. UTF-16 as the target,
        // since iconv's UTF-8 to UTF-8 lets code points past U+10FFFF through.
        QByteArray utf16;
        // Only the verdict and the offset matter here; the UTF-16 output is dropped and the
        // original bytes are decoded below.
        if (!runIconv("UTF-8", "UTF-16LE", bytes, utf16, bad, error)) {
            return fail(bad >= 0 ? QStringLiteral("The bytes at offset %1 are not valid UTF-8.").arg(bad) : error);
        }
        utf8 = bytes;
    } else if (!runIconv(iconvName(codePage), "UTF-8", bytes, utf8, bad, error)) {
        // The offset is tested first because bytes.at(-1) would be out of range when the page
        // itself is unsupported. The unsigned cast keeps 0x81 from turning negative and printing
        // as a long sign-extended number.
        return fail(bad >= 0 ? QStringLiteral("The byte 0x%1 at offset %2 is not defined in code page %3.")
                                   .arg(QString::number(static_cast<unsigned char>(bytes.at(bad)), 16).toUpper())
                                   .arg(bad)
                                   .arg(pageName(codePage))
                             : error);
    }
    return QString::fromUtf8(utf8);
}

Result<QByteArray> convert(const QByteArray& bytes, int from, int to) {
    const Result<QString> text = decode(bytes, from);
    if (!text) {
        return text.error();
    }
    return encode(text.value(), to);
}

} // namespace brenmoor::core::codepage
