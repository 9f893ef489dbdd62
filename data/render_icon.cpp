// Build tool: renders the program's .ico as square PNGs for the hicolor icon theme.
//   render_icon ICON OUT_DIR SIZE...    writes OUT_DIR/<SIZE>.png for each size
// Each size is made from the icon's own picture of that size, else by whole-pixel
// enlargement of a smaller one that divides it (the pictures are pixel art and blur when
// smoothed), else smoothly from the largest.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render_icon ICON OUT_DIR SIZE...\n");
        return 2;
    }
    QImageReader reader(args[1]);
    std::vector<QImage> pictures;
    do {
        QImage image = reader.read();
        if (!image.isNull()) {
            pictures.push_back(image.convertToFormat(QImage::Format_ARGB32));
        }
    } while (reader.jumpToNextImage());
    if (pictures.empty()) {
        std::fprintf(stderr, "render_icon: %s: %s\n", qPrintable(args[1]), qPrintable(reader.errorString()));
        return 1;
    }
    QDir().mkpath(args[2]);
    for (qsizetype i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        if (size <= 0) {
            std::fprintf(stderr, "render_icon: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        const QImage* divisor = nullptr;
        const QImage* largest = &pictures.front();
        for (const QImage& p : pictures) {
            if (p.width() == p.height() && size % p.width() == 0 && (!divisor || p.width() > divisor->width())) {
                divisor = &p;
            }
            if (p.width() > largest->width()) {
                largest = &p;
            }
        }
        const QImage out = divisor ? divisor->scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   : largest->scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString file = QStringLiteral("%1/%2.png").arg(args[2]).arg(size);
        if (!out.save(file, "PNG")) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
