/*
 * Builds one scrolling page: a hero with two buttons, a grid of recommended apps and a row of step
 * cards. Everything but the app grid is fixed once the constructor ends; refreshApps() replaces
 * the grid when the catalogue reports a change, and showEvent() asks the catalogue to look again.
 * The buttons and tiles do no work themselves: they pass on to SpaceActions, with a tile handing
 * over its app and the first button handing over none.
 */
#include "ui/spaces/EmptyLibraryView.h"

#include "builder/AppCatalog.h"
#include "state/AppState.h"
#include "ui/actions/DataActions.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/AdaptiveGrid.h"
#include "ui/foundation/AppIconView.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PaletteLabel.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/Symbol.h"
#include "ui/spaces/CentredRow.h"
#include "ui/spaces/CloneIllustration.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

constexpr qreal kCardRadius = 12;

// The painter lives only inside this function, so a caller can open its own on the same widget
// afterwards; Qt does not allow two active at once.
void paintCard(QWidget& widget, const QRectF& rect)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Drawing::roundedRect(rect, kCardRadius), Palette::cardBackground());
    Drawing::strokeInside(painter, rect, kCardRadius, Palette::border(), 1);
}

// A recommended app: its icon and name on a small card; a click starts a Space of it.
class LibraryAppTile : public SchemeAware<QAbstractButton> {
public:
    LibraryAppTile(const AppInfo& app, QWidget* parent) : SchemeAware<QAbstractButton>(parent)
    {
        setObjectName(QStringLiteral("appTile"));
        // The button's own text is never drawn, as paintEvent() paints just the card; it serves as
        // the source for the accessible name and the label.
        setText(QString::fromStdString(app.name));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 12, 4, 12);
        column->setSpacing(6);
        auto* icon = new AppIconView(QString::fromStdString(app.url.string()), 46, this);
        // Mouse events over the icon, and over the name below, go to the tile under them, so the
        // whole card acts as one button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* name = new PaletteLabel(text(), Drawing::systemFont(11.5, QFont::Medium), false, this);
        name->setAlignment(Qt::AlignHCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so a tile has to paint itself. The icon and
    // name are child widgets and draw on top of the card.
    void paintEvent(QPaintEvent*) override { paintCard(*this, QRectF(rect())); }
};

// The page itself: the warm gradient, faded, behind everything.
class WarmBackground : public SchemeAware<QWidget> {
public:
    using SchemeAware<QWidget>::SchemeAware;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The solid colour goes down first at full strength, so the gradient at 0.6 blends with it
        // and not with whatever was there before.
        painter.fillRect(rect(), Palette::windowBackground());
        painter.setOpacity(0.6);
        painter.fillRect(rect(), Palette::warmGradient(QRectF(rect())));
    }
};

} // namespace

StepCard::StepCard(int number, const QString& title, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    auto* circle = new QLabel(QString::number(number), this);
    // paintEvent() finds the label by this name and uses the result unchecked, so the two strings
    // must stay the same.
    circle->setObjectName(QStringLiteral("stepNumber"));
    circle->setFixedSize(24, 24);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(Drawing::systemFont(13, QFont::ExtraBold));
    // The label draws only the white digit; its background stays clear to let the accent circle
    // painted by the card show through.
    circle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(circle);
    auto* heading = new PaletteLabel(title, Drawing::systemFont(13.5, QFont::Bold), false, this);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* explanation = new PaletteLabel(text, Drawing::systemFont(12, QFont::Normal), true, this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    // Takes up the spare height when a card is stretched to match a taller neighbour, keeping the
    // texts at the top.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StepCard::paintEvent(QPaintEvent*)
{
    paintCard(*this, QRectF(rect()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accent());
    const QWidget* number = findChild<QWidget*>(QStringLiteral("stepNumber"));
    // The label is a direct child, so its geometry is already in the card's coordinates and the
    // circle follows wherever the layout puts it. Its fixed 24 by 24 size makes the ellipse a
    // circle.
    painter.drawEllipse(QRectF(number->geometry()));
}

const std::vector<EmptyLibraryView::Step>& EmptyLibraryView::steps()
{
    static const std::vector<Step> steps{
        {1, QStringLiteral("Pick an app"),
         QStringLiteral("Drop it here, pick it from the apps installed on this computer, or choose Clone "
                        "with Ombrivel on it in the file manager.")},
        {2, QStringLiteral("Make as many copies as you need"),
         QStringLiteral(
             "Work, Personal, Client. Each copy gets its own colour, in the taskbar and on every window.")},
        {3, QStringLiteral("Sign in once in each"),
         QStringLiteral("Every copy opens fresh. Sign in with a different account in each, and they all stay "
                        "signed in.")},
    };
    return steps;
}

// Keeps the catalogue's order and takes the first kMaxTiles apps. The min keeps the end inside the
// list: a shorter list is returned whole, an empty one gives no tiles.
std::vector<AppInfo> EmptyLibraryView::tileApps(const std::vector<AppInfo>& popular)
{
    return {popular.begin(),
            popular.begin() + static_cast<std::ptrdiff_t>(std::min(popular.size(), kMaxTiles))};
}

// m_appColumn is built on m_appSection, and members are initialised in the order they are
// declared, so the section has to be declared first.
EmptyLibraryView::EmptyLibraryView(SpaceActions actions, QWidget* parent)
    : QScrollArea(parent), m_actions(std::move(actions)), m_appSection(new QWidget),
      m_appColumn(new QVBoxLayout(m_appSection))
{
    setObjectName(QStringLiteral("emptyLibrary"));
    setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so wrapped texts reflow as the window narrows; without
    // this, switching off the horizontal bar would leave parts out of reach.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new WarmBackground;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(26);

    // The hero.
    auto* hero = new QVBoxLayout;
    hero->setSpacing(14);
    auto* illustration = new CloneIllustration(m_actions.state().catalog(), 62);
    hero->addWidget(illustration, 0, Qt::AlignHCenter);
    hero->addSpacing(6);
    auto* headline = new PaletteLabel(QStringLiteral("Run multiple copies of the same app"),
                                      Drawing::systemFont(28, QFont::ExtraBold), false);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setWordWrap(true);
    headline->setAlignment(Qt::AlignHCenter);
    hero->addWidget(headline);
    auto* lead = new PaletteLabel(
        QStringLiteral(
            "Clone Claude, Codex, Slack or any app as many times as you like, one copy for each account. "
            "Sign in once in every copy, and they all stay signed in, side by side."),
        Drawing::systemFont(14, QFont::Normal), true);
    lead->setWordWrap(true);
    lead->setAlignment(Qt::AlignHCenter);
    hero->addLayout(centredRow(lead, 540));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 4, 0, 0);
    auto* first = new QPushButton(QStringLiteral("Make Your First Space"));
    first->setObjectName(QStringLiteral("makeFirstSpace"));
    first->setIcon(symbolIcon("plus", Qt::white));
    AccentButtonStyle::apply(first, true, true);
    auto* restore = new QPushButton(QStringLiteral("Restore a Backup…"));
    restore->setObjectName(QStringLiteral("restoreBackup"));
    AccentButtonStyle::apply(restore, false, true);
    buttons->addStretch(1);
    buttons->addWidget(first);
    buttons->addWidget(restore);
    buttons->addStretch(1);
    hero->addLayout(buttons);
    // The hero's widgets were made without a parent; joining its layout to the page's column makes
    // the page their owner. The later sections get their owner the same way.
    column->addLayout(hero);
    connect(first, &QPushButton::clicked, this, [this] {
        // The callback may be unset, and calling an empty std::function throws. nullopt means no
        // app is chosen yet.
        if (m_actions.newSpace)
            m_actions.newSpace(std::nullopt);
    });
    connect(restore, &QPushButton::clicked, this, [this] { restoreBackupAction(m_actions.actions); });

    // The recommended apps.
    m_appSection->setObjectName(QStringLiteral("appSection"));
    m_appColumn->setContentsMargins(0, 0, 0, 0);
    m_appColumn->setSpacing(10);
    m_appColumn->addWidget(new SectionLabel(QStringLiteral("Clone one of your apps")));
    column->addLayout(centredRow(m_appSection, 640));

    // The steps, side by side, equally wide and aligned at their tops.
    auto* stepsRow = new QWidget;
    auto* stepsLayout = new QHBoxLayout(stepsRow);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    stepsLayout->setSpacing(14);
    for (const Step& step : steps())
        stepsLayout->addWidget(new StepCard(step.number, step.title, step.text), 1);
    column->addLayout(centredRow(stepsRow, 760));
    // Sends spare height below the steps, so the sections keep their spacing in a tall window.
    column->addStretch(1);

    setWidget(page);
    connect(&m_actions.state().catalog(), &AppCatalog::appsChanged, this, &EmptyLibraryView::refreshApps);
    // Fills the grid from what the catalogue already knows, without waiting for its next signal.
    refreshApps();
}

void EmptyLibraryView::refreshApps()
{
    std::vector<AppInfo> apps = tileApps(m_actions.state().catalog().popular());
    const auto same = [](const AppInfo& a, const AppInfo& b) { return a.url == b.url && a.name == b.name; };
    // Tiles are rebuilt only if a path, a name, the order or the number changed; std::equal with
    // both ends also compares lengths. The m_tiles test matters on the first run, when two empty
    // lists would count as equal although no grid exists yet.
    if (m_tiles && std::equal(apps.begin(), apps.end(), m_shownApps.begin(), m_shownApps.end(), same))
        return;
    // Deleting null does nothing on the first run. Later it takes the old tiles along, as they are
    // children of the grid, and Qt removes the grid from its layout.
    delete m_tiles;
    m_tiles = new AdaptiveGrid(92, 10);
    for (const AppInfo& app : apps) {
        auto* tile = new LibraryAppTile(app, m_tiles);
        // The app is captured by value because the click comes long after this loop and its list
        // are gone.
        connect(tile, &QAbstractButton::clicked, this, [this, app] {
            if (m_actions.newSpace)
                m_actions.newSpace(app);
        });
        m_tiles->addView(tile);
    }
    m_appColumn->addWidget(m_tiles);
    m_shownApps = std::move(apps);
    // Hides the heading along with the grid, so an empty catalogue leaves no title standing alone.
    m_appSection->setVisible(!m_shownApps.empty());
}

void EmptyLibraryView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Nothing is read back here: if the catalogue finds other apps, appsChanged leads to
    // refreshApps(), and until then the tiles already shown stay.
    m_actions.state().catalog().refreshIfStale();
}

} // namespace ovl
