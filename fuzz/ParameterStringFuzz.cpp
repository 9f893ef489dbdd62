// The engine's parameter string: the parameters read, written in the session's form
// (NAME:"value" joined by ";"), give back the text they were read from.

#include "FuzzCheck.h"
#include "engine/ParameterString.h"

namespace parameterstring = brenmoor::engine::parameterstring;
using brenmoor::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(brenmoor::fuzz::bytesOf(data, size));
    const auto parsed = parameterstring::parse(text);
    if (!parsed) {
        return 0;
    }
    QStringList parts;
    for (const auto& [name, value] : parsed.value()) {
        require(!name.isEmpty(), "a parameter has a name");
        parts << name + QStringLiteral(":\"") + value + QLatin1Char('"');
    }
    const QString written = parts.join(QLatin1Char(';'));
    require(written == text, "the parameters written give back the text");
    const auto again = parameterstring::parse(written);
    require(again.ok() && again.value() == parsed.value(), "what is written reads back the same");
    return 0;
}
