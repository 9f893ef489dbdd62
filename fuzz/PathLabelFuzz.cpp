// The path label on the offscreen platform: Caption gives back exactly what was assigned,
// and a path shows what the plain steps in tests/support/PlainShortening.h give in its font.

#include "FuzzCheck.h"
#include "PlainShortening.h"
#include "components/Pathlab.h"

#include <QApplication>
#include <QFontMetrics>

using brenmoor::components::TPathLabel;
using brenmoor::fuzz::require;

namespace {
TPathLabel* label = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Arguments of its own: the fuzzer's options are none of Qt's business.
    static int argc = 1;
    static char name[] = "fuzz_pathlabel";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static QWidget window;
    label = new TPathLabel(&window);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the label's width in steps of 4 pixels, the rest the text.
    if (size < 1) {
        return 0;
    }
    label->resize(data[0] * 4, label->height());
    const QString text = QString::fromUtf8(brenmoor::fuzz::bytesOf(data + 1, size - 1));
    label->SetCaption(text);
    require(label->Caption() == text, "Caption gives back what was assigned");
    const QFontMetrics metrics = label->fontMetrics();
    const QString plain =
        brenmoor::test::plainShortening(brenmoor::test::plainVisible(text), label->width(),
                                        [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
    brenmoor::fuzz::requireEqual(label->text(), plain, "a path shows what the plain steps give");
    return 0;
}
