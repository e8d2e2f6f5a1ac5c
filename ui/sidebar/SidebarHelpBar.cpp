/*
 * Draws the two pill buttons at the sidebar's foot and keeps the first in step with the app's
 * state. On each followed signal, refresh takes the title, tooltip and dot from updatesButtonTexts
 * and hands them to the pill, whose setTitle and setDot do nothing when the value is unchanged.
 * sizeHint and paintEvent add up the content's width separately from the same constants and
 * pillFont, so a change to one belongs in the other too.
 */
#include "ui/sidebar/SidebarHelpBar.h"

#include "services/UpdateChecker.h"
#include "state/AppState.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Follow.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/sidebar/SidebarLists.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ovl {

namespace {

constexpr qreal kSpacing = 5;
constexpr qreal kDot = 6;
constexpr qreal kSymbolPoints = 11;

QFont pillFont()
{
    return Drawing::systemFont(11.5, QFont::Medium);
}

} // namespace

HelpPill::HelpPill(const QString& symbol, const QString& title, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_symbol(symbol)
{
    // The title is kept as the button's own text, which setTitle compares, sizeHint measures and
    // paintEvent draws.
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HelpPill::setDot(bool dot)
{
    if (dot == m_dot)
        return;
    m_dot = dot;
    // The dot adds 11 to the width (a gap of 5 and 6 for the dot), so the layout must ask for the
    // size again; a repaint alone would not do.
    updateGeometry();
    update();
}

void HelpPill::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize HelpPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    // The 16 is room at the sides: a text 50 wide gives 11 + 5 + 50 + 16 = 82, or 93 with the dot.
    qreal width = kSymbolPoints + kSpacing + metrics.horizontalAdvance(text()) + 16;
    if (m_dot)
        width += kSpacing + kDot;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 12))};
}

void HelpPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(Drawing::roundedRect(frame, 8), Palette::cardBackground());
    Drawing::strokeInside(painter, frame, 8, Palette::border(), 1);

    const QFont font = pillFont();
    const QFontMetricsF metrics(font);
    const qreal textWidth = metrics.horizontalAdvance(text());
    const qreal content = kSymbolPoints + kSpacing + textWidth + (m_dot ? kSpacing + kDot : 0);
    // Centres the content, but starts no further left than 4. In a pill 100 wide, content of 66
    // starts at 17, while content of 98 would start at 1 and is moved to 4.
    qreal x = std::max<qreal>(4, (width() - content) / 2);
    const qreal middle = height() / 2.0;
    paintSymbol(painter, m_symbol.toStdString(), {x + kSymbolPoints / 2, middle}, kSymbolPoints,
                Palette::text(), devicePixelRatioF());
    x += kSymbolPoints + kSpacing;
    painter.setFont(font);
    painter.setPen(Palette::text());
    // What remains for the text after a right margin of 4 and, if shown, the dot with its gap.
    // Longer text is elided to this width, so it can't push the dot out of the pill.
    const qreal room = width() - x - 4 - (m_dot ? kSpacing + kDot : 0);
    painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, room));
    if (m_dot) {
        // The dot follows the text as drawn: its full width when it fits, otherwise the room it
        // was cut to.
        x += std::min(textWidth, room) + kSpacing;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(x, middle - kDot / 2, kDot, kDot));
    }
}

SidebarHelpBar::SidebarHelpBar(AppState& state, std::function<void()> checkForUpdates,
                               std::function<void()> reportBug, QWidget* parent)
    : QWidget(parent), m_state(state),
      m_updates(new HelpPill(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Updates"))),
      m_report(new HelpPill(QStringLiteral("ladybug"), QStringLiteral("Report Bug")))
{
    m_report->setToolTip(QStringLiteral("Report a bug or contact support. We reply by email."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_updates, 1);
    layout->addWidget(m_report, 1);
    connect(m_updates, &QAbstractButton::clicked, this, std::move(checkForUpdates));
    connect(m_report, &QAbstractButton::clicked, this, std::move(reportBug));

    // The Space signals matter as well as the update check, since an outdated Space sets the dot
    // even when no release is out.
    follow(this, &SidebarHelpBar::refresh)
        .on(m_state.updates(), &UpdateChecker::availableChanged)
        .on(m_state, &AppState::spacesChanged, &AppState::sourceStampsChanged,
            &AppState::missingSourcesChanged);
    // The signals only tell of later changes, so the first state is fetched here.
    refresh();
}

void SidebarHelpBar::refresh()
{
    const UpdatesButtonTexts texts = updatesButtonTexts(m_state);
    m_updates->setTitle(texts.title);
    m_updates->setToolTip(texts.help);
    m_updates->setDot(texts.dot);
}

} // namespace ovl
