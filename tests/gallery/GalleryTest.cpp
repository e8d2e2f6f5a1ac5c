#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The standard output of the gallery program run with `arguments`; none when it did
// not finish cleanly within its time.
std::optional<QByteArray> runGallery(const QStringList& arguments)
{
    QProcess gallery;
    gallery.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    gallery.start(QStringLiteral(OVL_GALLERY_PROGRAM), arguments);
    if (!gallery.waitForFinished(50000) || gallery.exitStatus() != QProcess::NormalExit ||
        gallery.exitCode() != 0) {
        gallery.kill();
        gallery.waitForFinished();
        return std::nullopt;
    }
    return gallery.readAllStandardOutput();
}

// Whether the image holds more than one colour.
bool hasContent(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

class GalleryTest : public QObject {
    Q_OBJECT

private slots:
    // Only that it renders: every picture it names exists in light and in dark, is an
    // image with something drawn in it, and the index names it.
    void rendersEveryPictureInBothSchemes()
    {
        const std::optional<QByteArray> listed = runGallery({QStringLiteral("--list")});
        QVERIFY2(listed, "the gallery did not list its pictures");
        const QStringList names = QString::fromUtf8(*listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(names.size() > 10, qPrintable(names.join(QLatin1Char(' '))));
        for (const char* expected : {"main-all-grid", "main-all-table", "page-lock", "inspector-cards"})
            QVERIFY2(names.contains(QLatin1String(expected)), expected);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString out = folder.filePath(QStringLiteral("gallery"));
        QVERIFY2(runGallery({out}), "the gallery did not render");
        QFile indexFile(out + QStringLiteral("/index.html"));
        QVERIFY2(indexFile.open(QIODevice::ReadOnly), "no index.html");
        const QString index = QString::fromUtf8(indexFile.readAll());
        for (const QString& name : names) {
            for (const char* scheme : {"light", "dark"}) {
                const QString file = QStringLiteral("%1-%2.png").arg(name, QLatin1String(scheme));
                const QImage image(out + QLatin1Char('/') + file);
                QVERIFY2(!image.isNull(), qPrintable(file + " is missing or not an image"));
                QVERIFY2(hasContent(image), qPrintable(file + " is one flat colour"));
                QVERIFY2(index.contains(QStringLiteral("src=\"%1\"").arg(file)),
                         qPrintable(file + " not in index"));
            }
            QVERIFY2(index.contains(QStringLiteral("<h2>%1</h2>").arg(name)),
                     qPrintable(name + " not named"));
        }
    }
};

QTEST_GUILESS_MAIN(GalleryTest)
#include "GalleryTest.moc"
