/*
 * Draws the support form and its sent note as two faces of one stack, and posts the message. The
 * handlers write the user's input into m_form and call sync(), which copies the whole state back
 * into the widgets. While that copying runs, m_syncing silences the handlers whose signals also
 * fire for changes made from code. New drafts enter through applyDraft(), and send() reports its
 * outcome by changing m_form and calling sync() again. The widgets have to exist before sync() or
 * applyColors() first runs.
 */
#include "ui/settings/SupportView.h"

#include "model/preferences/Preferences.h"
#include "services/AppIdentity.h"
#include "services/SupportClient.h"
#include "services/SupportMessage.h"
#include "services/UpdateChecker.h"
#include "services/WebRequest.h"
#include "state/AppState.h"
#include "ui/foundation/AccentButtonStyle.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ProgressSpinner.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/navigation/MainUIState.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ovl {

using namespace settings_rows;
using support_form::topic;

namespace {

// A title over a detail, the way the rows of the details card begin.
QWidget* titledStack(QWidget* title, QWidget* below, int spacing)
{
    // Adding the two widgets to the layout makes the holder their parent, so whoever owns the
    // returned widget owns all three.
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->addWidget(title);
    stack->addWidget(below);
    return holder;
}

QLabel* selectable(QLabel* label)
{
    // Lets the user mark and copy the text with the mouse. The label is handed back so that the
    // call can wrap the expression that creates it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A row of the fields card: its text, then the control at the trailing edge.
CardRow* fieldRow(const QString& title, const std::optional<QString>& detail, QWidget* control, bool divider)
{
    auto* row = new CardRow(divider);
    auto* text = new RowText(title, detail);
    text->setDetailColor(Palette::secondaryText());
    row->addContent(text, 1);
    row->addContent(control);
    return row;
}

} // namespace

SupportView::SupportView(AppState& state, SupportContext& context, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_state(state), m_context(context),
      m_diagnostics(SupportRequest::Diagnostics::current())
{
    // The order fixes the indexes that sync() and showsSent() rely on: 0 is the form, 1 the sent
    // note. Both faces are built before applyColors() and applyDraft() run below, because those
    // use the member widgets without null checks.
    m_faces = new QStackedWidget;
    m_faces->addWidget(makeForm());
    m_faces->addWidget(makeSent());
    auto* frame = new QVBoxLayout(this);
    // The window's title bar is the desktop's, above the content rather than over it.
    frame->setContentsMargins(24, 20, 24, 20);
    frame->addWidget(m_faces);

    // The context can bring a new draft while this view already exists; the same function then
    // fills the form as it did at construction.
    connect(&m_context, &SupportContext::revisionChanged, this, [this] { applyDraft(); });
    // A change may rename, add or remove Spaces, so the picker is filled anew. sync() has to
    // follow, since clearing the picker loses its current row, and it also refreshes the line that
    // describes the chosen Space.
    connect(&m_state, &AppState::spacesChanged, this, [this] {
        rebuildSpaceChoices();
        sync();
    });
    // The end of an update check arrives here too, and sync() then enables the update link again.
    connect(&m_state.updates(), &UpdateChecker::isCheckingChanged, this, [this] { sync(); });
    applyColors();
    applyDraft();
}

QWidget* SupportView::makeForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeHeader());
    column->addSpacing(4);
    column->addWidget(makeFieldsCard());
    column->addWidget(new SectionLabel(QStringLiteral("Message")));

    auto* messageCard = new Card(10);
    m_message = new QPlainTextEdit;
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    // Tab goes on to the next control, as in any form; a message needs no tab stops.
    m_message->setTabChangesFocus(true);
    m_message->setFrameShape(QFrame::NoFrame);
    m_message->viewport()->setAutoFillBackground(false);
    m_message->setMinimumHeight(90);
    m_message->setFont(Drawing::systemFont(13, QFont::Normal));
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when sync() calls setPlainText(), and without this guard that
        // would start a second sync() inside the first.
        if (m_syncing)
            return;
        m_form.message = m_message->toPlainText();
        sync();
    });
    messageCard->addContent(m_message);
    // The message card has the column's only stretch factor, so extra window height goes to the
    // text the user is writing.
    column->addWidget(messageCard, 1);

    column->addWidget(makeDetailsCard());
    auto* caption =
        m_labels.make(QStringLiteral("Never your logins, cookies or anything inside your Spaces."), 11,
                      QFont::Normal, &Palette::secondaryText);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setContentsMargins(4, 0, 0, 0);
    column->addWidget(caption);
    column->addWidget(makeErrorBlock());
    column->addWidget(makeFooter());

    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), form, [this] { close(); });
    // The shortcuts hang on the form face and work while the focus is inside it, so they do not
    // act on the sent note, which has its own keys.
    cancel->setContext(Qt::WidgetWithChildrenShortcut);
    // Qt tells the main Return key from the Enter key of the number pad, so each needs a shortcut
    // of its own.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), form, [this] { send(); });
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
    return form;
}

QWidget* SupportView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Tile and title start empty; sync() fills them from the current topic, here as after each
    // change of topic.
    m_headerTile = new IconTile(QString(), QString(), 36);
    row->addWidget(m_headerTile);
    // The labels are given the palette function rather than a colour, and applyColors() has them
    // refreshed when the scheme changes.
    m_headerTitle = m_labels.make(QString(), 20, QFont::Bold, &Palette::text);
    m_headerTitle->setObjectName(QStringLiteral("title"));
    m_headerText = m_labels.make(
        QStringLiteral("Send a message straight to the Ombrivel team. We\u2019ll reply by email."), 12.5,
        QFont::Normal, &Palette::secondaryText);
    row->addWidget(titledStack(m_headerTitle, m_headerText, 2), 1);
    return header;
}

QWidget* SupportView::makeFieldsCard()
{
    auto* card = new Card(0);

    m_topic = new QComboBox;
    m_topic->setAccessibleName(QStringLiteral("Topic"));
    // Added in table order, because the handler below uses the row as an index into topics(): row
    // 2 is the feature idea in both.
    for (const support_form::Topic& entry : support_form::topics())
        m_topic->addItem(entry.pickerLabel);
    // activated fires for a choice made by the user and not for setCurrentIndex(), so this handler
    // and the one of the About picker need no m_syncing check.
    connect(m_topic, &QComboBox::activated, this, [this](int index) {
        m_form.kind = support_form::topics()[static_cast<std::size_t>(index)].kind;
        sync();
    });
    card->addContent(fieldRow(QStringLiteral("Topic"), std::nullopt, m_topic, true));

    m_about = new QComboBox;
    m_about->setAccessibleName(QStringLiteral("About"));
    m_about->setFixedWidth(250);
    connect(m_about, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_about->itemData(index);
        // The ID is read from the row's data, not worked out from the row number, because a
        // separator shifts the rows. The general entry carries no data, so choosing it clears the
        // Space.
        m_form.spaceID = id.isValid() ? Uuid::parse(id.toString().toStdString()) : std::nullopt;
        sync();
    });
    card->addContent(fieldRow(QStringLiteral("About"), QStringLiteral("Optional: the Space it happened in."),
                              m_about, true));

    m_email = new QLineEdit;
    m_email->setAccessibleName(QStringLiteral("Your email"));
    m_email->setPlaceholderText(QStringLiteral("Where we\u2019ll reply"));
    m_email->setFixedWidth(250);
    // textEdited, unlike textChanged, stays silent when sync() calls setText(). The field for the
    // subject relies on the same difference.
    connect(m_email, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form.email = text;
        sync();
    });
    card->addContent(fieldRow(QStringLiteral("Your email"), QStringLiteral("We reply here."), m_email, true));

    m_subject = new QLineEdit;
    m_subject->setAccessibleName(QStringLiteral("Subject"));
    m_subject->setFixedWidth(250);
    connect(m_subject, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form.subject = text;
        sync();
    });
    card->addContent(fieldRow(QStringLiteral("Subject"), QStringLiteral("Optional"), m_subject, false));
    return card;
}

QWidget* SupportView::makeDetailsCard()
{
    auto* card = new Card(0);

    // All three rows of this card are created once. sync() shows or hides the Space and log rows
    // and sets the dividers to match, so nothing is built or destroyed while the user types.
    m_detailsRow = new CardRow;
    m_detailsRow->setObjectName(QStringLiteral("detailsRow"));
    m_detailsText = selectable(m_labels.make(QString(), 11, QFont::Normal, &Palette::secondaryText, true));
    m_detailsText->setObjectName(QStringLiteral("detailsText"));
    m_detailsRow->addContent(titledStack(m_labels.make(QStringLiteral("Include app and system details"), 13,
                                                       QFont::Medium, &Palette::text),
                                         m_detailsText, 2),
                             1);
    m_detailsSwitch = new Switch(QStringLiteral("Include app and system details"));
    connect(m_detailsSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        // toggled fires for setChecked() as well as for a click, so a change that sync() makes
        // itself must be ignored here. The log switch below has the same guard.
        if (m_syncing)
            return;
        m_form.includeDetails = on;
        sync();
    });
    m_detailsRow->addContent(m_detailsSwitch);
    card->addContent(m_detailsRow);

    m_spaceRow = new CardRow;
    m_spaceRow->setObjectName(QStringLiteral("spaceRow"));
    m_spaceText = selectable(m_labels.make(QString(), 11, QFont::Normal, &Palette::secondaryText, true));
    m_spaceText->setObjectName(QStringLiteral("spaceText"));
    m_spaceText->setFont(Drawing::monospacedFont(11));
    m_spaceRow->addContent(
        titledStack(m_labels.make(QStringLiteral("Added to your message"), 13, QFont::Medium, &Palette::text),
                    m_spaceText, 2),
        1);
    card->addContent(m_spaceRow);

    m_logRow = new CardRow;
    m_logRow->setObjectName(QStringLiteral("logRow"));
    auto* logColumn = new QWidget;
    auto* logStack = new QVBoxLayout(logColumn);
    logStack->setContentsMargins(0, 0, 0, 0);
    logStack->setSpacing(4);
    auto* logTitle = new QHBoxLayout;
    logTitle->setSpacing(6);
    logTitle->addWidget(
        m_labels.make(QStringLiteral("Include the build log"), 13, QFont::Medium, &Palette::text));
    m_logToggle = linkButton(QStringLiteral("Show"), 11.5);
    m_logToggle->setObjectName(QStringLiteral("logToggle"));
    // Showing the log and including it are separate choices: this button changes the display, the
    // switch at the end of the row decides what is sent.
    connect(m_logToggle, &QPushButton::clicked, this, [this] { toggleLogShown(); });
    logTitle->addWidget(m_logToggle);
    logTitle->addStretch();
    logStack->addLayout(logTitle);
    logStack->addWidget(m_labels.make(
        QStringLiteral(
            "What Ombrivel did while making the copy. It shows folder paths on this computer, never logins."),
        11, QFont::Normal, &Palette::secondaryText, true));
    m_logText = new QPlainTextEdit;
    m_logText->setObjectName(QStringLiteral("logText"));
    m_logText->setReadOnly(true);
    m_logText->setFrameShape(QFrame::NoFrame);
    m_logText->setFont(Drawing::monospacedFont(10.5));
    m_logText->setFixedHeight(110);
    m_logText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_logText->document()->setDocumentMargin(6);
    logStack->addWidget(m_logText);
    m_logRow->addContent(logColumn, 1);
    m_logSwitch = new Switch(QStringLiteral("Include the build log"));
    connect(m_logSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        m_form.includeLog = on;
        sync();
    });
    m_logRow->addContent(m_logSwitch);
    card->addContent(m_logRow);
    return card;
}

QWidget* SupportView::makeErrorBlock()
{
    // The error text and the mail link share one parent, so a single setVisible() in sync() offers
    // the link exactly when a send has failed.
    m_errorBlock = new QWidget;
    m_errorBlock->setObjectName(QStringLiteral("errorBlock"));
    auto* stack = new QVBoxLayout(m_errorBlock);
    stack->setContentsMargins(0, 2, 0, 0);
    stack->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* symbol = new QLabel;
    // No member points to this label. applyColors() finds it by its object name and draws the
    // symbol, so the name must stay the same in both places.
    symbol->setObjectName(QStringLiteral("errorSymbol"));
    symbol->setAlignment(Qt::AlignTop);
    line->addWidget(symbol, 0, Qt::AlignTop);
    m_errorText = m_labels.make(QString(), 11.5, QFont::Normal, &Palette::orange, true);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    line->addWidget(m_errorText, 1);
    stack->addLayout(line);
    auto* mail = linkButton(QStringLiteral("Email Us Instead"), 11.5);
    connect(mail, &QPushButton::clicked, this, [this] { emailUsInstead(); });
    stack->addWidget(mail, 0, Qt::AlignLeft);
    return m_errorBlock;
}

QWidget* SupportView::makeFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    m_checkUpdates = linkButton(QStringLiteral("Already fixed? Check for Updates"), 11.5);
    connect(m_checkUpdates, &QPushButton::clicked, this, [this] { checkForUpdates(); });
    row->addWidget(m_checkUpdates);
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    AccentButtonStyle::apply(cancel, false);
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(cancel);
    // Its visibility follows isSending in sync(), as do the text and the enabled state of the
    // button beside it.
    m_sendSpinner = new ProgressSpinner(12);
    row->addWidget(m_sendSpinner);
    m_send = new QPushButton(QStringLiteral("Send"));
    AccentButtonStyle::apply(m_send, true);
    // NativeText writes the shortcut the way the platform does, for example "Ctrl+Return".
    m_send->setToolTip(QStringLiteral("Send (") +
                       QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText) +
                       QStringLiteral(")"));
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    row->addWidget(m_send);
    return footer;
}

QWidget* SupportView::makeSent()
{
    auto* face = new QWidget;
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch();
    auto* mark = new QLabel;
    // Left without a picture here; applyColors() looks the label up by this name and draws the
    // mark in the colour of the scheme.
    mark->setObjectName(QStringLiteral("sentMark"));
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(mark);
    auto* title = m_labels.make(QStringLiteral("Message sent"), 20, QFont::Bold, &Palette::text);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_sentText = selectable(m_labels.make(QString(), 12.5, QFont::Normal, &Palette::secondaryText, true));
    m_sentText->setObjectName(QStringLiteral("sentText"));
    m_sentText->setAlignment(Qt::AlignCenter);
    m_sentText->setMaximumWidth(360);
    column->addWidget(m_sentText, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* copy = new QPushButton(QStringLiteral("Copy Reference"));
    AccentButtonStyle::apply(copy, false);
    connect(copy, &QPushButton::clicked, this, [this] { copyReference(); });
    buttons->addWidget(copy);
    m_done = new QPushButton(QStringLiteral("Done"));
    AccentButtonStyle::apply(m_done, true);
    connect(m_done, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(m_done);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    // Plain Return and Enter are free on this face, as it has no text to edit. The focus must be
    // inside the face for them to work, which is why sync() moves it to the Done button.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), face, [this] { close(); });
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
    return face;
}

void SupportView::rebuildSpaceChoices()
{
    // The former value is kept and put back at the end instead of writing false, so a call made
    // during another sync leaves the outer guard standing.
    const bool wasSyncing = std::exchange(m_syncing, true);
    m_about->clear();
    const std::vector<support_form::SpaceChoice> choices = support_form::spaceChoices(m_state);
    for (std::size_t index = 0; index < choices.size(); ++index) {
        const auto& choice = choices[index];
        m_about->addItem(choice.label, choice.spaceID
                                           ? QVariant(QString::fromStdString(choice.spaceID->toString()))
                                           : QVariant());
        // Inserted right after the first entry, so the Spaces that follow are appended below it.
        // With two Spaces the rows are 0 general, 1 separator, 2 and 3 the Spaces; with none,
        // there is no separator.
        if (index == 0 && choices.size() > 1)
            m_about->insertSeparator(1);
    }
    m_syncing = wasSyncing;
}

bool SupportView::showsSent() const
{
    return m_faces->currentIndex() == 1;
}

void SupportView::applyDraft()
{
    m_form.applyDraft(m_context.draft(), rememberedSupportEmail());
    // Read once for each draft, then used for the summary on the form and for the mail fallback.
    m_diagnostics = SupportRequest::Diagnostics::current();
    // Must come before sync(), which looks for the draft's Space among the rows of the picker.
    rebuildSpaceChoices();
    sync();
}

void SupportView::sync()
{
    // Saved and restored, so that a nested call does not lift the guard while an outer one is
    // still copying.
    const bool wasSyncing = std::exchange(m_syncing, true);
    const support_form::Topic& current = topic(m_form.kind);
    m_headerTile->setSymbol(
        QString::fromLatin1(current.symbol.data(), static_cast<qsizetype>(current.symbol.size())));
    m_headerTile->setColorHex(current.colorHex);
    m_headerTitle->setText(current.title);
    // The search works because each topic has a picker label of its own.
    m_topic->setCurrentIndex(m_topic->findText(current.pickerLabel));
    m_subject->setPlaceholderText(current.subjectPlaceholder);
    m_message->setPlaceholderText(current.messagePlaceholder);

    // Row 0 is the fallback: with no Space chosen, or one that no longer exists, the picker shows
    // the general entry. The separator has no valid data and so cannot match.
    int aboutIndex = 0;
    for (int index = 0; index < m_about->count(); ++index) {
        const QVariant id = m_about->itemData(index);
        if (m_form.spaceID && id.isValid() && id.toString().toStdString() == m_form.spaceID->toString())
            aboutIndex = index;
    }
    m_about->setCurrentIndex(aboutIndex);
    // Written only when different, because setText() moves the cursor to the end. A user typing in
    // the middle of a word would otherwise lose their place with each key; the same holds for the
    // subject and the message.
    if (m_email->text() != m_form.email)
        m_email->setText(m_form.email);
    if (m_subject->text() != m_form.subject)
        m_subject->setText(m_form.subject);
    if (m_message->toPlainText() != m_form.message)
        m_message->setPlainText(m_form.message);

    m_detailsSwitch->setChecked(m_form.includeDetails);
    // Shows what would go along with the message, or says that nothing does, so the user sees the
    // effect of the switch at once.
    m_detailsText->setText(m_form.includeDetails ? m_diagnostics.summary()
                                                 : QStringLiteral("Only your email and message are sent."));
    // The details are set in a fixed-width font and the sentence in the normal one, so the font
    // has to change together with the text.
    m_detailsText->setFont(m_form.includeDetails ? Drawing::monospacedFont(11)
                                                 : Drawing::systemFont(11, QFont::Normal));

    // Looked up again on each sync, so a Space that was renamed or deleted is shown as it is now,
    // in the same words that send() will use.
    const std::optional<QString> about = support_form::spaceLabel(m_state, m_form.spaceID);
    m_spaceRow->setVisible(about.has_value());
    m_spaceText->setText(QStringLiteral("About: ") + about.value_or(QString()));
    m_logRow->setVisible(m_form.log.has_value());
    m_logToggle->setText(m_form.showsLog ? QStringLiteral("Hide") : QStringLiteral("Show"));
    m_logText->setVisible(m_form.showsLog);
    // Compared first because setPlainText() would throw away the scroll position and selection of
    // a log the user is reading.
    if (m_logText->toPlainText() != m_form.log.value_or(QString()))
        m_logText->setPlainText(m_form.log.value_or(QString()));
    m_logSwitch->setChecked(m_form.includeLog);
    // A row gets a divider only when another visible row follows. With a Space and no log, the
    // details row has one and the Space row has none; with neither, the details row stands alone
    // without a line.
    m_detailsRow->setShowDivider(about || m_form.log);
    m_spaceRow->setShowDivider(m_form.log.has_value());

    m_errorBlock->setVisible(m_form.error.has_value());
    m_errorText->setText(m_form.error.value_or(QString()));

    m_checkUpdates->setEnabled(!m_state.updates().isChecking());
    m_send->setEnabled(m_form.canSend());
    m_send->setText(m_form.isSending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
    m_sendSpinner->setVisible(m_form.isSending);

    // Left alone when nothing was sent, since the face that holds this text is hidden then.
    if (m_form.sent)
        m_sentText->setText(support_form::sentText(*m_form.sent));
    const int face = m_form.sent ? 1 : 0;
    // The focus moves only when the face changes. A later sync, such as one after an update check,
    // does not pull it back to the Done button.
    if (m_faces->currentIndex() != face) {
        m_faces->setCurrentIndex(face);
        if (m_form.sent)
            m_done->setFocus();
    }
    m_syncing = wasSyncing;
}

void SupportView::send()
{
    // Checked here as well as through the button's enabled state, because the keyboard shortcut
    // calls send() directly. It also stops a second send while one is under way.
    if (!m_form.canSend())
        return;
    // Set before sync(), so the button is disabled and reads "Sending…" before the request starts.
    m_form.isSending = true;
    m_form.error.reset();
    // Request and address are fixed before the first wait, so edits made while the message is on
    // its way change neither what is posted nor the address shown afterwards.
    const SupportRequest request = m_form.request(support_form::spaceLabel(m_state, m_form.spaceID),
                                                  SupportRequest::Diagnostics::current());
    const QString address = m_form.trimmedEmail();
    sync();

    // The task goes on when the window closes or takes a new draft; its end still
    // shows on the form, which lives as long as the program.
    [](QPointer<SupportView> self, SupportRequest message, QString replyTo) -> QCoro::Task<> {
        // The lambda captures nothing: view, request and address are parameters, which the
        // coroutine keeps for as long as it runs. The outcome goes into locals first, because the
        // view may be touched only after the check that follows the wait.
        std::optional<QString> reference;
        std::optional<QString> failure;
        try {
            const SupportClient client{&sharedWebTransport(), apiBaseURL()};
            reference = co_await client.send(std::move(message));
        } catch (const SupportError& error) {
            // A SupportError brings its own text for the user. Any other standard exception is
            // reported as the service being unreachable, so a failed send still ends with a
            // message.
            failure = error.localizedDescription();
        } catch (const std::exception&) {
            failure = SupportError::unreachable().localizedDescription();
        }
        // Done before the check on the view, so the address of a successful send is remembered
        // even if the view is gone by then.
        if (reference)
            rememberSupportEmail(replyTo);
        // QPointer turns null when the view is destroyed, and there is then no form left to
        // update.
        if (!self)
            co_return;
        if (reference)
            self->m_form.sent = support_form::SentNote{*reference, replyTo};
        else
            self->m_form.error = failure;
        // Cleared for success and failure alike; otherwise canSend() would refuse every later
        // send. After a failure the texts are still in the form, so the user can try again at
        // once.
        self->m_form.isSending = false;
        self->sync();
    }(this, request, address);
}

void SupportView::emailUsInstead()
{
    // Uses the same Space label and composed text as send(), so the mail says what the request
    // would have said. Whether the summary is added depends on the details switch.
    const support_form::State::Mail mail =
        m_form.mail(support_form::spaceLabel(m_state, m_form.spaceID), m_diagnostics.summary());
    // Without a link nothing is opened, and the form stays as it was.
    if (const std::optional<QUrl> link = SupportClient::mailtoURL(mail.subject, mail.body))
        QDesktopServices::openUrl(*link);
}

void SupportView::copyReference()
{
    // Names the ordinary clipboard, not the selection that X11 pastes with the middle mouse
    // button.
    if (m_form.sent)
        QGuiApplication::clipboard()->setText(m_form.sent->reference, QClipboard::Clipboard);
}

void SupportView::close()
{
    // Closes the top-level window that contains this view, not just the view. m_form is left
    // untouched here, and a send already under way is not cancelled.
    window()->close();
}

void SupportView::checkForUpdates()
{
    // The outcome is not waited for; the checker's own signal brings the link up to date.
    m_state.updates().checkNow();
}

void SupportView::toggleLogShown()
{
    m_form.showsLog = !m_form.showsLog;
    sync();
}

void SupportView::applyColors()
{
    setWindowColors(*this);
    // Starts from the palette as it stands after setWindowColors() and replaces just the
    // placeholder role, so the other colours are kept. At 80 percent opacity, placeholders look
    // fainter than the secondary text.
    QPalette colors = palette();
    QColor placeholder = Palette::secondaryText();
    placeholder.setAlphaF(0.8);
    colors.setColor(QPalette::PlaceholderText, placeholder);
    setPalette(colors);
    // The search covers all descendants, so links without a member, such as the mail one, are
    // tinted too. Being flat is what marks a button as a link here, so a new flat button would be
    // tinted as well.
    for (QPushButton* link : findChildren<QPushButton*>())
        if (link->isFlat())
            tintLinkButton(*link);
    m_labels.refresh();
    // HexArgb keeps the alpha of the fill, which the plain name() used for the text colour leaves
    // out.
    m_logText->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 8px; }")
            .arg(Palette::subtleFill().name(QColor::HexArgb), Palette::secondaryText().name()));
    // A pixmap has its colour and pixel ratio fixed when it is drawn, so both symbols are drawn
    // again for each scheme change.
    if (auto* symbol = findChild<QLabel*>(QStringLiteral("errorSymbol")))
        symbol->setPixmap(
            symbolPixmap("exclamationmark.triangle.fill", 11.5, Palette::orange(), devicePixelRatioF()));
    if (auto* mark = findChild<QLabel*>(QStringLiteral("sentMark")))
        mark->setPixmap(symbolPixmap("checkmark.circle.fill", 46, Palette::green(), devicePixelRatioF()));
}

} // namespace ovl
