/*
 * Checks the parts a page is built from: callouts, the page view with its centred column and
 * header, the row offering a first Space, and the switch. Rules that static functions give, such
 * as colours and the column's span, are compared directly; positions and heights are read from
 * shown widgets once their window is exposed. QTRY checks are used where layout or a palette
 * change may settle only after more events. PageView makes its content through a function passed
 * to it, which lets a test record when a page is built.
 */
#include "Rendering.h"

#include "model/PreferenceValues.h"
#include "ui/foundation/Appearance.h"
#include "ui/foundation/Callout.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/NoSpacesRow.h"
#include "ui/foundation/PageHeader.h"
#include "ui/foundation/PageParts.h"
#include "ui/foundation/PageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"

#include "QtTestSupport.h"
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ovl;
using test::rendered;

class PageFrameTest : public QObject {
    Q_OBJECT

private slots:
    void calloutTintsAreSoftExceptTheAccent()
    {
        // Both schemes are passed explicitly, so the result does not depend on the application's
        // current palette.
        for (ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
            const auto accent = Callout::colors(Callout::Tint::accent, scheme);
            QCOMPARE(accent.fill, Palette::accentSoft(scheme));
            QCOMPARE(accent.fill.alphaF(), 1.0f);
            QCOMPARE(accent.symbol, Palette::accentInk(scheme));
            const auto blue = Callout::colors(Callout::Tint::blue, scheme);
            QCOMPARE(blue.symbol, Palette::blue(scheme));
            // rgb() leaves the alpha out, so this compares the colour alone; the opacity has its
            // own check on the next line.
            QCOMPARE(blue.fill.rgb(), Palette::blueSoft(scheme).rgb());
            // QColor keeps alpha as a 16-bit integer, so 0.75 does not come back exactly and needs
            // a tolerance.
            QVERIFY(qAbs(blue.fill.alphaF() - 0.75) < 0.01);
            QCOMPARE(Callout::colors(Callout::Tint::orange, scheme).symbol, Palette::orange(scheme));
            QCOMPARE(Callout::colors(Callout::Tint::green, scheme).symbol, Palette::green(scheme));
        }
    }

    void calloutSpansItsWidthAndLeavesNoColumnWithoutASymbol()
    {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        // With no symbol the content starts right after the padding, as checked below; no empty
        // symbol column is kept for it.
        auto* plain =
            new Callout(std::nullopt, Callout::Tint::blue, new QLabel(QStringLiteral("Short note.")));
        auto* marked = new Callout(QStringLiteral("lock.fill"), Callout::Tint::orange,
                                   new QLabel(QStringLiteral("Note.")));
        layout->addWidget(plain);
        layout->addWidget(marked);
        page.resize(500, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, ovl::test::kWindowWait));
        QCOMPARE(plain->width(), 500);
        QCOMPARE(plain->content()->x(), Callout::kPadding);
        // With a symbol, the content comes after the padding, the symbol's column and a gap of 10.
        QCOMPARE(marked->content()->x(), Callout::kPadding + Callout::kSymbolColumn + 10);

        // Its fill is the accent's soft colour, drawn opaque.
        auto* accent = new Callout(std::nullopt, Callout::Tint::accent, new QLabel(QStringLiteral("Note.")));
        // This callout has no parent and no layout, so it gets its size by hand and is deleted at
        // the end of the test.
        accent->resize(200, 60);
        const QColor middle = rendered(*accent).pixelColor(100, 50);
        QCOMPARE(middle.alpha(), 255);
        QVERIFY(test::near(middle, Palette::accentSoft()));
        delete accent;
    }

    // A wrapped note is as tall as its lines at the width the box gives it, with no
    // empty room below them.
    void aCalloutIsAsTallAsItsWrappedTextAtItsWidth()
    {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* text = page_parts::plainText(
            QStringLiteral("Banners from a copy carry its name and its badged icon. Each copy keeps its own "
                           "badge count in the taskbar and its own entry in the desktop\u2019s notification "
                           "settings, so muting one leaves the others as they are."),
            12, QFont::Normal, Palette::text(), true);
        auto* callout = new Callout(QStringLiteral("bell.badge.fill"), Callout::Tint::blue, text);
        layout->addWidget(callout);
        // The stretch takes what is left of the 600-high page, so the callout is not pulled taller
        // than it asks to be.
        layout->addStretch(1);
        page.resize(640, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, ovl::test::kWindowWait));
        // The expected height is worked out from the label's actual width, not from a preferred
        // one, plus the padding above and below.
        QTRY_COMPARE(callout->height(), text->heightForWidth(text->width()) + 2 * Callout::kPadding);
        // Guards the check above, which a text on a single line would also pass without showing
        // anything about wrapping.
        QVERIFY(text->height() > text->fontMetrics().lineSpacing()); // it does wrap
    }

    void theColumnIsCentredUpTo720PointsAndPaddedInside()
    {
        // At 1000 the column stops at 720 and the remaining 280 is split into 140 on each side. At
        // 720 or less it takes the full width and starts at 0.
        QCOMPARE(PageView::columnSpan(1000), (PageView::Span{140, 720}));
        QCOMPARE(PageView::columnSpan(720), (PageView::Span{0, 720}));
        QCOMPARE(PageView::columnSpan(600), (PageView::Span{0, 600}));

        PageView view(AppPage::terminal,
                      [](AppPage) { return new QLabel(QStringLiteral("The page itself.")); });
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, ovl::test::kWindowWait));
        QTRY_COMPARE(view.column()->geometry().x(), 140);
        QCOMPARE(view.column()->width(), 720);
        const auto leftOf = [&](QWidget* widget) { return widget->mapTo(&view, QPoint(0, 0)).x(); };
        // The tile and the content both start 32 inside the column, which itself starts at 140.
        QCOMPARE(leftOf(view.header()->tile()), 140 + 32);
        QCOMPARE(leftOf(view.content()), 140 + 32);
        // Taking away the tile's own y leaves the top of its parent. With kShadowRoom added, that
        // has to be 26 below the top of the view.
        QCOMPARE(view.header()->tile()->mapTo(&view, QPoint(0, 0)).y() - view.header()->tile()->y() +
                     PageHeader::kShadowRoom,
                 26);
        // The content begins at least 14 below the header's lower edge.
        QVERIFY(view.content()->mapTo(&view, QPoint(0, 0)).y() >=
                view.header()->mapTo(&view, QPoint(0, view.header()->height())).y() + 14);

        view.resize(600, 700);
        QTRY_COMPARE(view.column()->width(), 600);
        QCOMPARE(view.column()->x(), 0);
        // Below 720 the outer margin is gone, but the 32 of padding inside the column stays.
        QCOMPARE(leftOf(view.content()), 32);
        QCOMPARE(view.header()->title(), QStringLiteral("Terminal"));
        QCOMPARE(view.header()->subtitle(),
                 QStringLiteral("Claude Code, Codex and the GitHub CLI, signed in once per Space."));
    }

    void aPageComesBackAsNew()
    {
        QList<AppPage> made;
        PageView view(AppPage::terminal, [&](AppPage page) {
            made << page;
            // The raw value is read by pointer and length, so it need not end in a zero byte.
            return new QLabel(QString::fromUtf8(rawValue(page).data(), qsizetype(rawValue(page).size())));
        });
        // A QPointer turns null when its widget is destroyed, which is what the last check of this
        // test looks at.
        QPointer<QWidget> first = view.content();
        // Setting the page already shown builds nothing and keeps the same content.
        view.setPage(AppPage::terminal);
        QCOMPARE(view.content(), first.data());
        view.setPage(AppPage::general);
        QCOMPARE(view.header()->title(), QStringLiteral("General"));
        view.setPage(AppPage::terminal);
        // Three builds for three calls of setPage plus the constructor: the repeated terminal adds
        // none, while coming back from general makes terminal anew.
        QCOMPARE(made, (QList<AppPage>{AppPage::terminal, AppPage::general, AppPage::terminal}));
        QVERIFY(view.content() != first.data());
        // Widgets given to deleteLater() go only when their DeferredDelete event is delivered. No
        // event loop runs at this point, so the event is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(first.isNull(), "the page shown first went with what it held");
    }

    // Inside a window, as the main window holds it, the frame follows light and dark.
    void theBackgroundFollowsTheAppearanceInsideAWindow()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new PageView(AppPage::terminal, [](AppPage) { return new QLabel; });
        layout->addWidget(view);
        window.show();
        // Dark comes before Light, so the scheme changes at least once while the window is shown,
        // whatever it was at the start.
        for (AppearanceMode mode : {AppearanceMode::Dark, AppearanceMode::Light}) {
            applyAppearance(mode);
            const ColorScheme scheme = mode == AppearanceMode::Dark ? ColorScheme::Dark : ColorScheme::Light;
            QTRY_COMPARE(view->viewport()->palette().color(QPalette::Window),
                         Palette::windowBackground(scheme));
        }
    }

    // A header made without a text shows the page's own subtitle; a text passed in replaces it,
    // and is wrapped rather than cut short.
    void theHeaderShowsTheWholeSubtitle()
    {
        PageHeader catalogue(AppPage::lock);
        QCOMPARE(catalogue.subtitle(), QString::fromUtf8(subtitle(AppPage::lock).data(),
                                                         qsizetype(subtitle(AppPage::lock).size())));
        QCOMPARE(catalogue.tile()->colorHex(), QStringLiteral("4F5BD5"));
        QCOMPARE(catalogue.tile()->symbol(), QStringLiteral("lock.fill"));
        QCOMPARE(catalogue.accessibleName(), QStringLiteral("App Lock"));

        QWidget narrow;
        auto* layout = new QVBoxLayout(&narrow);
        auto* own = new PageHeader(AppPage::lock,
                                   QStringLiteral("Three Spaces are locked now. Each one opens only with "
                                                  "its own secret, whatever else is open."));
        layout->addWidget(own);
        layout->addStretch(1);
        narrow.resize(260, 400);
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow, ovl::test::kWindowWait));
        QCOMPARE(own->subtitle().left(5), QStringLiteral("Three"));
        const int lines = QFontMetrics(own->subtitleLabel()->font()).lineSpacing();
        // At a width of 260 this text needs several lines. A label held to one or two lines would
        // stay below three line heights and fail.
        QTRY_VERIFY(own->subtitleLabel()->height() >= 3 * lines);
    }

    void noSpacesRowOffersANewSpace()
    {
        int asked = 0;
        // The row only reports the click through this function; the count shows that one click
        // calls it once.
        NoSpacesRow row(QStringLiteral("Your Spaces show up here once you make one."), [&] { ++asked; });
        QCOMPARE(row.rowText()->title(), QStringLiteral("No Spaces yet"));
        QCOMPARE(row.rowText()->detail(),
                 std::optional(QStringLiteral("Your Spaces show up here once you make one.")));
        QVERIFY(!row.showDivider());
        QCOMPARE(row.newSpaceButton()->text(), QStringLiteral("New Space\u2026"));
        row.newSpaceButton()->click();
        QCOMPARE(asked, 1);
    }

    void aSwitchTogglesAndSaysWhatItIs()
    {
        Switch toggle(QStringLiteral("Show in title bar"));
        QCOMPARE(toggle.accessibleName(), QStringLiteral("Show in title bar"));
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        toggle.show();
        // The mouse and the space bar each toggle once, on and then off again, which makes the two
        // signals counted below.
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isChecked());
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggled.size(), 2);
        // A disabled switch ignores the click and stays off.
        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(Switch::trackColor(true, ColorScheme::Dark), Palette::accent(ColorScheme::Dark));
        QVERIFY(Switch::trackColor(false, ColorScheme::Light) !=
                Switch::trackColor(false, ColorScheme::Dark));
    }
};

QTEST_MAIN(PageFrameTest)
#include "PageFrameTest.moc"
