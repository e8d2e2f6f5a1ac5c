#include "ui/foundation/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

using namespace ovl;

namespace {

// Whether an image plugin of Qt's is mapped into this process.
bool anImagePluginIsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class ApplicationStyleTest : public QObject {
    Q_OBJECT

private slots:
    void theMenuBarReadsItsOverflowIconOnlyWhenItIsDrawn()
    {
        auto* style = new ApplicationStyle;
        QApplication::setStyle(style);
        if (anImagePluginIsLoaded())
            QSKIP("an earlier case of this run has loaded an image plugin");

        QMenuBar bar;
        bar.addMenu(QStringLiteral("File"));
        QVERIFY(!anImagePluginIsLoaded());

        // Once drawn, the icon is the platform style's own.
        auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(overflow);
        const QImage drawn = overflow->icon().pixmap(16).toImage();
        const QImage own = style->baseStyle()
                               ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                               .pixmap(16)
                               .toImage();
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, own);
    }
};

QTEST_MAIN(ApplicationStyleTest)
#include "ApplicationStyleTest.moc"
