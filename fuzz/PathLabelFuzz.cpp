// The path label on the offscreen platform: Caption gives back exactly what was assigned,
// and a path shows what the plain steps in tests/support/PlainShortening.h give in its font
// (or, where shaping makes a step wider than the one before, a later step that fits).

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
    const auto width = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    const QString visible = brenmoor::test::plainVisible(text);
    const QString plain = brenmoor::test::plainShortening(visible, label->width(), width);
    if (label->text() == plain) {
        return 0;
    }
    // The shortener halves its way to the first step that fits, which is exact while no step
    // is wider than the one before. Shaping can break that (a mark that loses its base when
    // a folder goes is drawn on its own, wider): then it may drop more folders than the plain
    // steps, but what it shows is still a later step, and it fits (or is the last step).
    const QStringList steps = brenmoor::test::plainSteps(visible);
    bool growing = false;
    for (qsizetype i = 1; i < steps.size(); ++i) {
        growing = growing || width(steps.at(i)) > width(steps.at(i - 1));
    }
    require(growing, "a path shows what the plain steps give while no step is wider than the one before");
    require(steps.indexOf(label->text()) > steps.indexOf(plain), "a path shows a later step than the plain one");
    require(width(label->text()) <= label->width() || label->text() == steps.last(),
            "a path shortened past the plain step fits, or is the last step");
    return 0;
}
