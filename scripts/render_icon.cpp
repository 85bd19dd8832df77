// Renders the program's SVG icon as PNG files for the desktop's icon theme (build step).
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: render_icon SVG OUTDIR SIZE...\n");
        return 1;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid())
        return 1;
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so without this the icon's empty areas would
        // show garbage.
        image.fill(Qt::transparent);
        QPainter p(&image);
        renderer.render(&p);
        // Painting must end before save() reads the pixels.
        p.end();
        const QString out =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/tasklane-%1.png").arg(size);
        // A size argument that is no number became 0, giving a null image that cannot be saved, so
        // the run fails here.
        if (!image.save(out))
            return 1;
    }
    return 0;
}
