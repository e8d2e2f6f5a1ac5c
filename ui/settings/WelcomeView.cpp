/*
 * Builds the welcome dialog: a warm header with a picture, three numbered steps, a panel of
 * promises and two buttons. The constructor stacks the three sections and then applies the
 * colours, which has to come last because the labels are registered while the sections are made.
 * Both buttons accept the dialog, and the primary one also asks for a new Space shortly
 * afterwards. The small painted widgets at the top take their colours from the palette at each
 * paint.
 */
#include "ui/settings/WelcomeView.h"

#include "builder/AppCatalog.h"
#include "state/AppState.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/foundation/SheetPresentation.h"
#include "ui/foundation/Symbol.h"
#include "ui/settings/MultiCloneIllustration.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ovl {

namespace {

// The band at the top, on the warm gradient. It follows the sheet's top corners
// and leaves its border showing.
class WarmBand : public SchemeAware<QWidget> {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The shape drawn below reaches past the bottom edge, and this clip cuts off the part
        // outside the band.
        painter.setClipRect(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::warmGradient(rect()));
        // A translucent window stands for a sheet with rounded corners of its own. Otherwise the
        // radius is 0 and the band is a plain rectangle.
        const bool rounded = window()->testAttribute(Qt::WA_TranslucentBackground);
        const qreal radius = rounded ? kSheetCornerRadius - 1 : 0;
        // One pixel is left free at the left, top and right for the sheet's border, and the corner
        // radius is one less to run parallel to it. The bottom is lowered by the radius, so the
        // lower corners fall outside the clip and the band ends in a straight edge against the
        // body.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, radius), radius, radius);
    }
};

// A step's symbol in a soft accent circle.
class StepCircle : public SchemeAware<QWidget> {
public:
    // Only a view of the name is kept, so the characters must outlive the widget. The names passed
    // here come from the static table in steps().
    explicit StepCircle(std::string_view symbol) : m_symbol(symbol) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentSoft());
        painter.drawEllipse(QRectF(0, 0, 40, 40));
        // Centred at (20, 20), the middle of the fixed 40 by 40 circle, and drawn for the current
        // pixel ratio.
        paintSymbol(painter, m_symbol, QPointF(20, 20), 16, Palette::accent(), devicePixelRatioF());
    }

private:
    std::string_view m_symbol;
};

// The promises' panel: a soft green rounded rectangle.
class PromisePanel : public SchemeAware<QWidget> {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = Palette::greenSoft();
        // Scales the colour's own opacity instead of replacing it: an alpha of 0.5 becomes 0.3,
        // and a fully transparent colour stays so.
        fill.setAlphaF(fill.alphaF() * 0.6);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it. Its order matters: makeBody() numbers the steps as they come.
const std::array<WelcomeView::Step, 3>& WelcomeView::steps()
{
    static const std::array<Step, 3> table{{
        {"square.and.arrow.down.on.square", QStringLiteral("Pick an app"),
         QStringLiteral(
             "Drop Claude, Codex, Slack or any app onto Ombrivel, pick it from the apps installed on this "
             "computer, or choose Clone with Ombrivel on it in the file manager. Your original stays exactly "
             "as it is.")},
        {"square.stack.3d.up.fill", QStringLiteral("Make as many copies as you need"),
         QStringLiteral("Name each copy (Work, Personal, Client) and give it a colour. The colour follows it "
                        "everywhere: taskbar, windows and alerts.")},
        {"person.2.fill", QStringLiteral("Sign in once in each copy"),
         QStringLiteral(
             "Every copy opens fresh, like it has never seen you. Sign in with a different account in "
             "each, and they all stay signed in.")},
    }};
    return table;
}

// The order here is the reading order in the panel, two to a row: the first two promises form the
// upper row, the last two the lower.
const std::array<WelcomeView::Promise, 4>& WelcomeView::promises()
{
    static const std::array<Promise, 4> table{{
        {"server.rack", QStringLiteral("Nothing goes to our servers")},
        {"person.crop.circle.badge.xmark", QStringLiteral("No account, no login")},
        {"lock.square.stack", QStringLiteral("Each Space is sealed off")},
        {"trash", QStringLiteral("Delete means delete")},
    }};
    return table;
}

// Takes the fact as an argument so that makeButtons() and the spacesChanged handler word the
// button by the same rule.
QString WelcomeView::primaryTitle(bool hasSpaces)
{
    return hasSpaces ? QStringLiteral("Make Another Copy") : QStringLiteral("Make My First Space");
}

// The callback must hold a function, as makeFirstSpace() hands it to a timer that calls it without
// a test.
WelcomeView::WelcomeView(AppState& state, std::function<void()> newSpace, QWidget* parent)
    : SchemeColored<QDialog>(parent), m_state(state), m_newSpace(std::move(newSpace))
{
    setWindowTitle(QStringLiteral("Welcome to Ombrivel"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Ties the dialog's size to what the layout asks for, so the height follows the wrapped texts
    // and the user can't resize the sheet.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(makeHeader());
    column->addWidget(makeBody());
    column->addWidget(makeButtons());
    applyColors();

    // Connected after makeButtons() has set m_primary, which the handler uses untested. The title
    // then changes if the first Space appears, or the last one goes, while the sheet is open.
    connect(&state, &AppState::spacesChanged, this,
            [this] { m_primary->setText(primaryTitle(!m_state.spaces().empty())); });
}

QWidget* WelcomeView::makeHeader()
{
    auto* band = new WarmBand;
    band->setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(band);
    stack->setContentsMargins(20, 26, 20, 26);
    stack->setSpacing(14);
    stack->addWidget(new MultiCloneIllustration(m_state.catalog()), 0, Qt::AlignHCenter);
    // Labels made through m_labels are given a palette function and not a colour, so that
    // refresh() can ask for the colour again when the scheme changes.
    QLabel* title =
        m_labels.make(QStringLiteral("Welcome to Ombrivel"), 26, QFont::ExtraBold, &Palette::text);
    title->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title);
    QLabel* text = m_labels.make(
        QStringLiteral(
            "Run multiple copies of the same app, each signed in to its own account. Work, Personal, "
            "Client: as many as you need, side by side. No logging out, no second user account."),
        13.5, QFont::Normal, &Palette::secondaryText, true);
    text->setAlignment(Qt::AlignHCenter);
    // The width has to be the same in both calls. The minimum height is the wrapped text's height
    // at 480, and at any other width the lines would break differently.
    text->setFixedWidth(480);
    // Never cut short: as high as its lines at that width.
    text->setMinimumHeight(text->heightForWidth(480));
    stack->addWidget(text, 0, Qt::AlignHCenter);
    return band;
}

// Lays out one row per step, with the circle held at the top beside texts of varying height, and
// the promises' panel underneath.
QWidget* WelcomeView::makeBody()
{
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(32, 22, 32, 22);
    stack->setSpacing(16);
    int number = 1;
    for (const Step& step : steps()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        row->addWidget(new StepCircle(step.symbol), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        // The number comes from the loop and not from the titles, so steps can be reordered in the
        // table without editing their texts.
        texts->addWidget(m_labels.make(QString::number(number++) + QStringLiteral(". ") + step.title, 14,
                                       QFont::Bold, &Palette::text));
        texts->addWidget(m_labels.make(step.text, 12.5, QFont::Normal, &Palette::secondaryText, true));
        row->addLayout(texts, 1);
        stack->addLayout(row);
    }

    auto* panel = new PromisePanel;
    panel->setObjectName(QStringLiteral("promises"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(12);
    for (std::size_t index = 0; index < promises().size(); ++index) {
        const Promise& promise = promises()[index];
        QWidget* label =
            settings_rows::symbolLabel(promise.symbol, promise.text, 12, QFont::Medium, Palette::green());
        // Quotient and remainder by 2 give row and column: index 0 goes to (0, 0), index 1 to (0,
        // 1), index 2 to (1, 0) and index 3 to (1, 1).
        grid->addWidget(label, static_cast<int>(index / 2), static_cast<int>(index % 2));
    }
    // Equal stretch keeps both columns sharing the spare width evenly, whatever the lengths of
    // their texts.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    stack->addWidget(panel);
    return body;
}

QWidget* WelcomeView::makeButtons()
{
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(32, 0, 32, 24);
    auto* later = new QPushButton(QStringLiteral("Look Around First"));
    AccentButtonStyle::apply(later, false, true);
    // Push buttons in a dialog are auto-default, so this one would take over the Enter key when
    // focused. With it off, the primary button remains the default.
    later->setAutoDefault(false);
    connect(later, &QPushButton::clicked, this, [this] { lookAroundFirst(); });
    row->addWidget(later);
    row->addStretch();
    m_primary = new QPushButton(primaryTitle(!m_state.spaces().empty()));
    m_primary->setObjectName(QStringLiteral("primary"));
    AccentButtonStyle::apply(m_primary, true, true);
    m_primary->setDefault(true);
    connect(m_primary, &QPushButton::clicked, this, [this] { makeFirstSpace(); });
    row->addWidget(m_primary);
    return buttons;
}

// Accepting emits finished(), on which WelcomePresenter clears the request and marks the welcome
// as seen.
void WelcomeView::lookAroundFirst()
{
    accept();
}

void WelcomeView::makeFirstSpace()
{
    // The sheet is closed first and the request follows 300 ms later, so the two don't overlap.
    // The timer holds its own copy of m_newSpace, which therefore survives the deletion of this
    // view in between.
    accept();
    // The state outlives the sheet, so the request still goes out once it is gone.
    QTimer::singleShot(300, &m_state, m_newSpace);
}

// Runs each time the sheet is shown, after the base class has handled the event. The catalogue
// itself decides whether its list is old enough to be read again.
void WelcomeView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The picture and the New Space sheet look for the installed apps.
    m_state.catalog().refreshIfStale();
}

// Called at the end of construction to give the window and the labels made so far their first
// colours. The plus sign is drawn white in either scheme, while the labels ask their palette
// functions again.
void WelcomeView::applyColors()
{
    settings_rows::setWindowColors(*this);
    m_labels.refresh();
    if (m_primary)
        m_primary->setIcon(symbolIcon("plus", Qt::white));
}

} // namespace ovl
