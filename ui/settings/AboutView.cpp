/*
 * Lays out the About window's content once and fills in its variable texts separately. The
 * constructor makes the version, web site and notice widgets empty, and refresh() writes them
 * there and again at each show event. Bug reports leave through the callback given to the
 * constructor, carrying a draft with only its kind set.
 */
#include "ui/settings/AboutView.h"

#include "platform/BundleInfo.h"
#include "services/AppIdentity.h"
#include "services/UpdateChecker.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Logo.h"
#include "ui/foundation/Palette.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

using namespace settings_rows;

QString AboutView::versionText(const platform::BundleInfo& info)
{
    return QStringLiteral("Version ") + appVersion(info) + QStringLiteral(" (") + appBuild(info) +
           QStringLiteral(")");
}

QString AboutView::noticeText(const platform::BundleInfo& info)
{
    // A missing entry becomes an empty text here; refresh() decides how that is shown.
    return QString::fromStdString(info.stringValue("NSHumanReadableCopyright").value_or(std::string()));
}

AboutView::AboutView(std::function<void(SupportDraft)> showSupport, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_showSupport(std::move(showSupport))
{
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    // The window takes its longest line's width: the side margins keep every line off
    // its edges.
    column->setContentsMargins(24, 30, 24, 26);
    column->setSpacing(10);
    // Holds the view at the layout's size hint, so a longer version or notice written later by
    // refresh() resizes the view instead of being cut off.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* logo = new Logo(96);
    // The effect belongs to the logo and goes with it.
    auto* glow = new QGraphicsDropShadowEffect(logo);
    QColor accent = Palette::accent();
    // An alpha of 0.2 is about 51 of 255, which leaves the accent as a faint glow.
    accent.setAlphaF(0.2);
    glow->setColor(accent);
    glow->setBlurRadius(24);
    glow->setOffset(0, 6);
    logo->setGraphicsEffect(glow);
    column->addWidget(logo, 0, Qt::AlignHCenter);

    // Palette::text is passed as a function and not as a colour, so m_labels.refresh() can ask for
    // the current colour after a scheme change.
    QLabel* name = m_labels.make(QStringLiteral("Ombrivel"), 22, QFont::ExtraBold, &Palette::text);
    column->addWidget(name, 0, Qt::AlignHCenter);
    m_version = m_labels.make(QString(), 12, QFont::Normal, &Palette::secondaryText);
    m_version->setObjectName(QStringLiteral("version"));
    column->addWidget(m_version, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(m_labels.make(QStringLiteral("Run multiple copies of any app on your computer."), 13,
                                    QFont::Normal, &Palette::text),
                      0, Qt::AlignHCenter);
    column->addWidget(
        symbolLabel("checkmark.shield",
                    QStringLiteral("No account. No analytics. Your logins never leave this computer."), 11.5,
                    QFont::Normal, Palette::green()),
        0, Qt::AlignHCenter);

    column->addSpacing(6);
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    links->addStretch();
    // Made without text: the host name comes from refresh(), so the label and the address opened
    // by a click have the same source.
    m_website = linkButton(QString(), 12);
    m_website->setObjectName(QStringLiteral("website"));
    connect(m_website, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(UpdateChecker::websiteURL()); });
    links->addWidget(m_website);
    auto* report = linkButton(QStringLiteral("Report a Bug"), 12);
    connect(report, &QPushButton::clicked, this, [this] { reportBug(); });
    links->addWidget(report);
    links->addStretch();
    column->addLayout(links);

    column->addSpacing(8);
    m_notice = m_labels.make(QString(), 10.5, QFont::Normal, &Palette::secondaryText);
    m_notice->setObjectName(QStringLiteral("notice"));
    column->addWidget(m_notice, 0, Qt::AlignHCenter);

    // Has to follow addLayout(links): until then the link buttons are not children of this view,
    // and the search in applyColors() would miss them.
    applyColors();
    refresh();
}

// Needs a callable showSupport from the constructor. The draft is moved out, so each report starts
// from a new one.
void AboutView::reportBug()
{
    SupportDraft draft;
    draft.kind = SupportRequest::Kind::problem;
    m_showSupport(std::move(draft));
}

void AboutView::refresh()
{
    const platform::BundleInfo& info = platform::BundleInfo::main();
    m_version->setText(versionText(info));
    m_website->setText(UpdateChecker::websiteURL().host());
    m_website->setToolTip(UpdateChecker::websiteURL().toString());
    // One line: an empty notice still keeps its line.
    const QString notice = noticeText(info);
    // Only the first line is shown: "A\nB" becomes "A". The single space gives an empty label the
    // height of a text line, so the layout does not shrink.
    m_notice->setText(notice.isEmpty() ? QStringLiteral(" ") : notice.section(QLatin1Char('\n'), 0, 0));
}

// The constructor has already filled the texts once; this catches what changed while the window
// was hidden.
void AboutView::showEvent(QShowEvent* event)
{
    refresh();
    QWidget::showEvent(event);
}

void AboutView::applyColors()
{
    settings_rows::setWindowColors(*this);
    m_labels.refresh();
    // Finds the buttons by type at any depth, so a link added to the layout later is tinted
    // without being listed here.
    for (QPushButton* link : findChildren<QPushButton*>())
        tintLinkButton(*link);
}

} // namespace ovl
