/*
 * Shows the rows and switches that SeparationRules lists for one app, on a painted card. The
 * constructor builds a widget for every row and switch that could ever show, and sync then hides,
 * checks and enables them from m_engine and m_options, so a change of options never rebuilds the
 * layout. Options arrive in two ways: setOptions stores them silently, while a switch flipped by
 * the user edits m_options, syncs and emits optionsChanged. Colours are applied separately, by
 * applyColors.
 */
#include "ui/newspace/SeparationSummary.h"

#include "ui/foundation/Divider.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/TextLabels.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ovl {

namespace {

constexpr qreal kCornerRadius = 12;

// Every row the summary can show, in order; which of them show follows the rules.
std::vector<SeparationRules::SummaryRow> allRows()
{
    // Native plus separate command-line logins meets both conditions in summaryRows, which gives
    // the full set of 3 + 1 + 1 = 5 rows.
    IsolationOptions everything;
    everything.separateCommandLineTools = true;
    return SeparationRules::summaryRows(AppEngine::Native, everything);
}

// Every switch the summary can show, in order.
const std::vector<SeparationRules::Option>& allOptions()
{
    using Option = SeparationRules::Option;
    // Sets the layout order, and the constructor makes one m_switches entry per item. An option
    // added to the enumeration must be added here too, or the at() lookups for it throw.
    static const std::vector<Option> options{Option::separateCommandLineTools, Option::separateKeychain,
                                             Option::skipKeychainPrompts, Option::privateHomeFolder,
                                             Option::shareUserFolders};
    return options;
}

// Takes the first match, so shareUserFolders, offered for both engines, gets its label from the
// native list. An option that neither engine offers yields an empty string.
QString labelOf(SeparationRules::Option option)
{
    // The native rules name the Keychain switch, the others the home folder ones.
    for (AppEngine engine : {AppEngine::Native, AppEngine::Chromium})
        for (const SeparationRules::Switch& shown : SeparationRules::switches(engine, {}))
            if (shown.option == option)
                return shown.label;
    return {};
}

QLabel* markLabel(qreal points, int topOffset)
{
    // The extra height pushes the bottom-aligned symbol down towards the first text line: a 10
    // point mark with offset 3 sits in a 13 point label with 3 points free above it. The pixmap
    // comes later, from applyColors.
    auto* mark = new QLabel;
    mark->setFixedSize(static_cast<int>(points), static_cast<int>(points) + topOffset);
    mark->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return mark;
}

} // namespace

SeparationSummary::SeparationSummary(const AppInfo& app, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_engine(app.engine)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    for (const SeparationRules::SummaryRow& summary : allRows()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel* mark = markLabel(10, 3);
        auto* text = new RowText(summary.title, summary.detail);
        line->addWidget(mark, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        column->addWidget(row);
        m_rows.push_back({row, text, mark});
    }
    // Limitations depend only on the app, so sync never touches these rows.
    for (const std::string& limitation : app.limitations) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel* mark = markLabel(11, 2);
        auto* text = new QLabel(QString::fromStdString(limitation));
        // Without this QLabel guesses the format and could render a text containing tags as rich
        // text.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(Drawing::systemFont(11.5, QFont::Normal));
        line->addWidget(mark, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        column->addWidget(row);
        m_limitations.emplace_back(mark, text);
    }
    column->addWidget(new Divider);
    for (const SeparationRules::Option option : allOptions()) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const QString text = labelOf(option);
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Drawing::systemFont(12, QFont::Normal));
        auto* toggle = new Switch(text);
        line->addWidget(label, 1);
        line->addWidget(toggle);
        column->addWidget(row);
        // The option is captured by value because the loop variable is gone when the signal fires.
        // Syncing comes before the emit, so listeners find the switches already matching: turning
        // on privateHomeFolder for a Chromium app first enables the shareUserFolders switch, then
        // reports the options.
        connect(toggle, &QAbstractButton::toggled, this, [this, option](bool on) {
            SeparationRules::setValue(m_options, option, on);
            sync();
            emit optionsChanged(m_options);
        });
        m_switches[option] = {row, label, toggle};
    }
    applyColors();
    sync();
}

// Emits nothing, so the owner can call it from its optionsChanged handler without starting a loop.
void SeparationSummary::setOptions(const IsolationOptions& options)
{
    m_options = options;
    sync();
}

void SeparationSummary::sync()
{
    const std::vector<SeparationRules::SummaryRow> shown = SeparationRules::summaryRows(m_engine, m_options);
    for (const RowViews& views : m_rows) {
        const bool visible =
            std::any_of(shown.begin(), shown.end(), [&](const SeparationRules::SummaryRow& row) {
                return row.title == views.text->title();
            });
        views.row->setVisible(visible);
    }
    const std::vector<SeparationRules::Switch> switches = SeparationRules::switches(m_engine, m_options);
    for (auto& [option, views] : m_switches) {
        const auto found =
            std::find_if(switches.begin(), switches.end(),
                         [&](const SeparationRules::Switch& one) { return one.option == option; });
        views.row->setVisible(found != switches.end());
        // A switch that is not offered has no rule entry to read, and its option keeps its value
        // in m_options.
        if (found == switches.end())
            continue;
        // setChecked would otherwise emit toggled, run the constructor's handler and report a
        // programmatic update as a user's change. The block ends with each pass of the loop.
        const QSignalBlocker quiet(views.toggle);
        views.toggle->setChecked(SeparationRules::value(m_options, option));
        views.toggle->setEnabled(found->enabled);
        views.label->setEnabled(found->enabled);
    }
}

QStringList SeparationSummary::shownRowTitles() const
{
    QStringList titles;
    // isHidden reads the row's own flag as sync left it. isVisible would be false for every row
    // until the window itself is shown.
    for (const RowViews& views : m_rows)
        if (!views.row->isHidden())
            titles << views.text->title();
    return titles;
}

QList<QAbstractButton*> SeparationSummary::shownSwitches() const
{
    QList<QAbstractButton*> shown;
    for (QAbstractButton* toggle : allSwitches())
        if (!toggle->parentWidget()->isHidden())
            shown << toggle;
    return shown;
}

QList<QAbstractButton*> SeparationSummary::allSwitches() const
{
    QList<QAbstractButton*> all;
    for (const SeparationRules::Option option : allOptions())
        all << m_switches.at(option).toggle;
    return all;
}

QAbstractButton* SeparationSummary::switchFor(SeparationRules::Option option) const
{
    // Also returns switches that are hidden for this engine; an option without an entry makes at()
    // throw std::out_of_range.
    return m_switches.at(option).toggle;
}

QStringList SeparationSummary::limitationTexts() const
{
    QStringList texts;
    for (const auto& [mark, text] : m_limitations)
        texts << text->text();
    return texts;
}

void SeparationSummary::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    painter.fillPath(Drawing::roundedRect(card, kCornerRadius), Palette::cardBackground());
    Drawing::strokeInside(painter, card, kCornerRadius, Palette::border(), 1);
}

void SeparationSummary::applyColors()
{
    const qreal ratio = devicePixelRatioF();
    for (const RowViews& views : m_rows) {
        // The colour is baked into the pixmap, so the marks must be rendered again whenever the
        // palette changes.
        views.mark->setPixmap(symbolPixmap("lock.fill", 10, Palette::accent(), ratio));
        views.text->setDetailColor(Palette::secondaryText());
    }
    for (const auto& [mark, text] : m_limitations) {
        mark->setPixmap(symbolPixmap("info.circle", 11, Palette::orange(), ratio));
        setTextColor(text, Palette::secondaryText());
    }
    for (const auto& [option, views] : m_switches) {
        QPalette colors = views.label->palette();
        // This overload sets the colour for all palette groups, so the Disabled colour has to
        // follow it or be overwritten. Qt then picks the group from the enabled state that sync
        // gives the label.
        colors.setColor(QPalette::WindowText, Palette::text());
        colors.setColor(QPalette::Disabled, QPalette::WindowText, Palette::secondaryText());
        views.label->setPalette(colors);
    }
}

} // namespace ovl
