/*
 * Shows the lock setup steps as widgets over a LockSetupModel, which holds the entries and decides
 * each move. Controls write what the user enters into the model, and refresh copies the model's
 * texts and states back to the fixed parts. When the step changes or an entry is thrown away, the
 * whole body is built anew, so its input starts empty. The sheet ends through the finish callback,
 * called at most once, with a result or with nothing for a cancel.
 */
#include "ui/lock/LockSetupView.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/lock/LockTexts.h"
#include "ui/lock/LockWidgets.h"
#include "ui/lock/PatternPad.h"
#include "ui/lock/PinEntry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

using Method = SpaceLock::Method;

// One method of the choose step: its symbol, title and explanation on a rounded card,
// tinted in the Space's colour while selected.
class MethodCard : public SchemeAware<QAbstractButton> {
public:
    // The order matters: heightFor measures the button's text and m_explanation, so both must be
    // set before the minimum height is worked out.
    MethodCard(Method method, const QColor& tint, QString colorHex, bool enabled, QWidget* parent)
        : SchemeAware<QAbstractButton>(parent), m_method(method), m_tint(tint),
          m_colorHex(std::move(colorHex))
    {
        const LockMethodTexts texts = lockMethodTexts(method);
        setText(texts.title);
        setAccessibleName(texts.title);
        m_explanation =
            enabled ? texts.explanation : QStringLiteral("Needs a fingerprint reader on this computer.");
        // Read as shown: why a card cannot be chosen, too.
        setAccessibleDescription(m_explanation);
        setEnabled(enabled);
        setCheckable(true);
        // The width of one card: the view's width less its two margins of 22 and the gap of 8
        // between the columns, halved. A kWidth of 452 would give 200. Changing the margins or the
        // grid's spacing means changing this too.
        setMinimumHeight(heightFor((LockSetupView::kWidth - 44 - 8) / 2));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return {190, minimumHeight()}; }

    // The height that shows the title and the whole explanation on a card `width` wide.
    int heightFor(int width) const
    {
        // Takes off the box's inset of 1 and padding of 10 on both sides, and the 29 that
        // paintEvent leaves for the symbol: a card 200 wide has 149 for text. The 1000 below is
        // just a generous height to wrap the text in.
        const int textWidth = width - 2 - 20 - 29;
        const QRect title = QFontMetrics(Drawing::systemFont(12.5, QFont::DemiBold))
                                .boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, text());
        const QRect explanation =
            QFontMetrics(Drawing::systemFont(10.5, QFont::Normal))
                .boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, m_explanation);
        // Inset, padding, title, gap, explanation and 2 to spare. A title 15 high and an
        // explanation 26 high give 67.
        return 2 + 20 + title.height() + 2 + explanation.height() + 2;
    }

protected:
    // Must use the same fonts and distances as heightFor, or the explanation may no longer fit the
    // card.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1 : 0.5);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool selected = isChecked();
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? tintColorFromHex(m_colorHex) : Palette::cardBackground());
        painter.drawPath(Drawing::roundedRect(box, 10));
        Drawing::strokeInside(painter, box, 10, selected ? m_tint : Palette::border(), selected ? 2 : 1);
        const QRectF inner = box.adjusted(10, 10, -10, -10);
        paintSymbol(painter, lockMethodTexts(m_method).symbol, QPointF(inner.left() + 10, inner.top() + 9),
                    15, selected ? m_tint : Palette::secondaryText(), devicePixelRatioF());
        const QRectF textBox = inner.adjusted(29, 0, 0, 0);
        const QFont titleFont = Drawing::systemFont(12.5, QFont::DemiBold);
        painter.setFont(titleFont);
        painter.setPen(Palette::text());
        QRectF titleBox;
        // drawText reports the space the title took, so the explanation starts 2 below it whether
        // the title wraps or not.
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text(), &titleBox);
        painter.setFont(Drawing::systemFont(10.5, QFont::Normal));
        painter.setPen(Palette::secondaryText());
        painter.drawText(textBox.adjusted(0, titleBox.height() + 2, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_explanation);
    }
    // A click leaves the checked state alone but still emits clicked; refresh then checks the card
    // of the model's method. The model alone thus decides which card is selected.
    void nextCheckState() override {}

private:
    Method m_method;
    QColor m_tint;
    QString m_colorHex;
    QString m_explanation;
};

QLineEdit* secureField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(Drawing::systemFont(14, QFont::Normal));
    return field;
}

} // namespace

// rebuildBody comes last because it runs applyColors and refresh, which use the header, the
// problem row and the footer buttons without checking them for null.
LockSetupView::LockSetupView(const Space& space, Method initialMethod, bool fixedMethod, bool canUseTouchID,
                             std::function<void(std::optional<LockSetupResult>)> finish, QWidget* parent)
    : SchemeColored<QWidget>(parent),
      m_model(QString::fromStdString(space.displayName()), initialMethod, fixedMethod, canUseTouchID),
      m_tint(colorFromHex(QString::fromStdString(space.colorHex))), m_finish(std::move(finish))
{
    // Kept as a property since the Space itself is not stored: makeCards reads it each time the
    // choose step is built.
    setProperty("colorHex", QString::fromStdString(space.colorHex));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_disc = new SymbolDisc(m_tint, m_model.headerSymbol(), 40, 17, this);
    header->addWidget(m_disc, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = lockLabel({}, 15, QFont::Bold, true);
    m_subtitle = lockLabel({}, 12, QFont::Normal, true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Holds the place between the header and the problem row, so that rebuildBody can swap the
    // body without touching the rest of the column.
    m_bodyHolder = new QVBoxLayout;
    m_bodyHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodyHolder);

    m_problem = new QWidget(this);
    auto* problemRow = new QHBoxLayout(m_problem);
    problemRow->setContentsMargins(0, 0, 0, 0);
    problemRow->setSpacing(6);
    m_problemSymbol = new QLabel(m_problem);
    m_problemText = lockLabel({}, 12, QFont::Normal, true);
    problemRow->addWidget(m_problemSymbol, 0, Qt::AlignTop);
    problemRow->addWidget(m_problemText, 1);
    column->addWidget(m_problem);

    auto* footer = new QHBoxLayout;
    m_back = new QPushButton("Back", this);
    // In a dialog, an auto-default button takes over Return while it has the focus. Turning that
    // off leaves Return to the default button.
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &LockSetupView::goBack);
    footer->addWidget(m_back);
    footer->addStretch();
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &LockSetupView::cancel);
    footer->addWidget(m_cancel);
    m_default = new QPushButton(this);
    m_default->setDefault(true);
    connect(m_default, &QPushButton::clicked, this, &LockSetupView::advance);
    footer->addWidget(m_default);
    column->addLayout(footer);

    rebuildBody();
}

// Null while the entry steps are shown, as rebuildBody empties the map and only makeCards fills
// it.
QAbstractButton* LockSetupView::methodCard(Method method) const
{
    const auto found = m_cards.find(method);
    return found == m_cards.end() ? nullptr : found->second;
}

QWidget* LockSetupView::makeCards()
{
    auto* cards = new QWidget;
    auto* grid = new QGridLayout(cards);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    int position = 0;
    for (Method method : SpaceLock::kAllMethods) {
        auto* card = new MethodCard(method, m_tint, property("colorHex").toString(),
                                    m_model.methodCardEnabled(method), cards);
        m_cards[method] = card;
        connect(card, &QAbstractButton::clicked, this, [this, method] {
            m_model.selectMethod(method);
            refresh();
        });
        // Fills two columns row by row: position 3 lands in row 1, column 1.
        grid->addWidget(card, position / 2, position % 2);
        ++position;
    }
    return cards;
}

// Builds the input of the chosen method for both the enter and the confirm step. It counts on
// rebuildBody having set the control pointers to null, since it sets only those it makes and then
// tests m_secret.
QWidget* LockSetupView::makeInput()
{
    auto* box = new QWidget;
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const bool confirming = m_model.step() == LockSetupModel::Step::confirm;
    switch (m_model.method()) {
    case Method::System:
        break;
    // TouchID takes a PIN as well, for when the fingerprint reader can't be used, so the two share
    // one entry.
    case Method::TouchID:
    case Method::Pin: {
        m_pin = new PinEntry(m_tint, std::nullopt, box);
        stack->addWidget(m_pin, 0, Qt::AlignHCenter);
        connect(m_pin, &PinEntry::digitsChanged, this, [this](const QString& digits) {
            m_model.setEntry(digits);
            refresh();
        });
        connect(m_pin, &PinEntry::submitted, this, &LockSetupView::advance);
        break;
    }
    case Method::Passcode:
        m_secret = secureField(confirming ? "Password again" : "Password", box);
        stack->addWidget(m_secret);
        break;
    case Method::Pattern:
        m_pattern = new PatternPad(m_tint, 216, box);
        stack->addWidget(m_pattern, 0, Qt::AlignHCenter);
        // A finished drawing moves on by itself, because the default button is hidden for patterns
        // in this step. The entry must be set first: advance reads it from the model.
        connect(m_pattern, &PatternPad::finished, this, [this](const QString& pattern) {
            m_model.setEntry(pattern);
            advance();
        });
        break;
    case Method::Question: {
        auto* questionBox = new QVBoxLayout;
        questionBox->setSpacing(6);
        if (confirming) {
            m_questionText = lockLabel(m_model.question(), 13, QFont::DemiBold, true);
            questionBox->addWidget(m_questionText);
        } else {
            auto* row = new QHBoxLayout;
            m_questionField = new QLineEdit(m_model.question(), box);
            m_questionField->setPlaceholderText("Your question");
            m_questionField->setAccessibleName("Your question");
            // No refresh is needed: nothing it shows depends on the question's text.
            connect(m_questionField, &QLineEdit::textChanged, this,
                    [this](const QString& text) { m_model.setQuestion(text); });
            row->addWidget(m_questionField, 1);
            auto* suggestions = new QToolButton(box);
            suggestions->setIcon(symbolIcon("list.bullet", Palette::secondaryText()));
            suggestions->setToolTip("Suggested questions");
            suggestions->setAccessibleName("Suggested questions");
            suggestions->setAutoRaise(true);
            suggestions->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(suggestions);
            // setText emits textChanged when the text differs, so a suggestion reaches the model
            // the same way as typing. Capturing the pointer is enough, as the texts are static.
            for (const char* question : LockSetupModel::kSuggestedQuestions)
                menu->addAction(question, this, [this, question] { m_questionField->setText(question); });
            suggestions->setMenu(menu);
            row->addWidget(suggestions);
            questionBox->addLayout(row);
            m_questionText =
                lockLabel("Shown on the lock, so pick one other people at this computer can\u2019t answer.",
                          10.5, QFont::Normal, true);
            questionBox->addWidget(m_questionText);
        }
        stack->addLayout(questionBox);
        m_secret = secureField(confirming ? "Answer again" : "Answer", box);
        stack->addWidget(m_secret);
        break;
    }
    }
    if (m_secret) {
        connect(m_secret, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_model.setEntry(text);
            refresh();
        });
        connect(m_secret, &QLineEdit::returnPressed, this, &LockSetupView::advance);
    }
    if (m_model.showsTouchIDCheckbox()) {
        m_touchID = new QCheckBox("Fingerprint works too", box);
        m_touchID->setFont(Drawing::systemFont(12, QFont::Normal));
        m_touchID->setChecked(m_model.allowsTouchID());
        m_touchID->setEnabled(m_model.canUseTouchID());
        m_touchID->setToolTip(m_model.touchIDCheckboxHelp());
        connect(m_touchID, &QCheckBox::toggled, this, [this](bool on) { m_model.setAllowsTouchID(on); });
        stack->addWidget(m_touchID);
    }
    return box;
}

// Replaces the body with one for the model's current step, then colours, refreshes and focuses it.
// The pointers are cleared before building so that none is left to a control of the old body.
void LockSetupView::rebuildBody()
{
    if (m_body) {
        // Often asked from a signal of a control inside it: it goes once that returns.
        m_body->hide();
        m_body->deleteLater();
    }
    m_cards.clear();
    m_pin = nullptr;
    m_pattern = nullptr;
    m_secret = nullptr;
    m_questionField = nullptr;
    m_questionText = nullptr;
    m_touchID = nullptr;
    m_body = m_model.step() == LockSetupModel::Step::choose ? makeCards() : makeInput();
    m_bodyHolder->addWidget(m_body);
    // The second PIN is given the first one's length: after a first entry of six digits, this one
    // is set to six.
    if (m_pin && m_model.step() == LockSetupModel::Step::confirm)
        m_pin->setLength(m_model.firstEntryLength());
    applyColors();
    refresh();
    if (m_secret)
        m_secret->setFocus(Qt::OtherFocusReason);
    else if (m_pin)
        m_pin->focusEntry();
}

void LockSetupView::refresh()
{
    m_disc->setSymbol(m_model.headerSymbol());
    m_title->setText(m_model.title());
    setWindowTitle(m_model.title());
    m_subtitle->setText(m_model.subtitle());
    for (auto& [method, card] : m_cards) {
        card->setChecked(method == m_model.method());
        card->update();
    }
    m_problem->setVisible(m_model.problem().has_value());
    m_problemText->setText(m_model.problem().value_or(QString()));
    m_back->setVisible(m_model.showsBack());
    m_default->setVisible(m_model.showsDefaultButton());
    m_default->setText(m_model.defaultButtonTitle());
    m_default->setEnabled(m_model.defaultButtonEnabled());
    // The width is fixed, so this changes only the height, to fit the texts and the rows shown or
    // hidden above.
    adjustSize();
}

void LockSetupView::advance()
{
    if (m_finished)
        return;
    const auto step = m_model.step();
    const int attempt = m_model.patternAttempt();
    auto result = m_model.advance();
    if (result) {
        // Set before the callback, so that a cancel or advance arriving while it runs does not
        // finish a second time.
        m_finished = true;
        if (m_finish)
            m_finish(std::move(result));
        return;
    }
    // A PIN that fails validation stays in the enter step but raises the attempt, so a fresh,
    // empty entry is built. A missing question changes neither, so the controls stay and keep what
    // was typed.
    if (m_model.step() != step || m_model.patternAttempt() != attempt)
        rebuildBody();
    else
        refresh();
}

void LockSetupView::goBack()
{
    m_model.goBack();
    rebuildBody();
}

// Finishes with no result, and does nothing once advance or an earlier cancel has finished.
void LockSetupView::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_finish)
        m_finish(std::nullopt);
}

void LockSetupView::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(colors);
    setLabelColor(m_title, Palette::text());
    setLabelColor(m_subtitle, Palette::secondaryText());
    setLabelColor(m_problemText, Palette::orange());
    m_problemSymbol->setPixmap(
        symbolPixmap("exclamationmark.triangle.fill", 12, Palette::orange(), devicePixelRatioF()));
    // Only the Question method has this label. When confirming, it is the question itself and
    // takes the main text colour; before that it is a hint.
    if (m_questionText)
        setLabelColor(m_questionText, m_model.step() == LockSetupModel::Step::confirm
                                          ? Palette::text()
                                          : Palette::secondaryText());
}

} // namespace ovl
