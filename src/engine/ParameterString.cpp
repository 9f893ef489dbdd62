/*
 * Scans the text from left to right, one parameter per turn of the loop, with one pattern serving
 * both to read a name and to decide whether a quote really ends the value before it. An empty text
 * gives an empty list, and the first malformed parameter fails the whole parse.
 */
#include "engine/ParameterString.h"

#include "engine/EngineStatus.h"

#include <QRegularExpression>

namespace brenmoor::engine::parameterstring {

namespace {

const QRegularExpression& nameThenQuote() {
    static const QRegularExpression re(QStringLiteral(R"([^";:]+:")"));
    return re;
}

// Length of `name:"` at pos, or 0 when none starts there.
qsizetype nameAt(const QString& text, qsizetype pos) {
    // Anchored, so that a name further along does not count as one at pos.
    const auto m = nameThenQuote().match(text, pos, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() ? m.capturedLength() : 0;
}

} // namespace

core::Result<Parameters> parse(const QString& text) {
    Parameters out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype head = nameAt(text, pos);
        if (head == 0) {
            return core::fail(
                QStringLiteral("Invalid parameter string: expected NAME:\" at character %1.").arg(pos + 1),
                status::InvalidParameter);
        }
        // The matched head includes the colon and the opening quote, hence the 2.
        const QString name = text.mid(pos, head - 2);
        const qsizetype valueStart = pos + head;
        // The value runs to the first `";` that opens another parameter.
        qsizetype end = -1;
        // In A:"x";y";B:"z" the first candidate, at 4, is followed by y and a quote, not a name,
        // so it stays in the value; the one at 7 is followed by B:" and ends it, giving x";y.
        for (qsizetype j = text.indexOf(QLatin1String("\";"), valueStart); j >= 0;
             j = text.indexOf(QLatin1String("\";"), j + 1)) {
            if (nameAt(text, j + 2) > 0) {
                end = j;
                break;
            }
        }
        if (end >= 0) {
            out.append({name, text.mid(valueStart, end - valueStart)});
            pos = end + 2;
            continue;
        }
        // For A:" alone the last quote is the opening one, which the length test catches; A:""
        // passes with an empty value.
        if (text.size() - 1 < valueStart || !text.endsWith(QLatin1Char('"'))) {
            return core::fail(
                QStringLiteral("Invalid parameter string: the value of %1 is not closed by a quote.").arg(name),
                status::InvalidParameter);
        }
        out.append({name, text.mid(valueStart, text.size() - 1 - valueStart)});
        pos = text.size();
    }
    return out;
}

} // namespace brenmoor::engine::parameterstring
