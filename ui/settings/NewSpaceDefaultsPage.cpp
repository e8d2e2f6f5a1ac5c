/*
 * Builds the page from the rows of new_space_defaults: a card of switches bound to the
 * preferences, a note, and a card of folders with a button each. A flipped switch writes the full
 * options back; when the preferences report a change, the page asks for a redraw, so changes made
 * elsewhere show too. Folder clicks go through m_openFolder, which the constructor fills before
 * the first drawing.
 */
#include "ui/settings/NewSpaceDefaultsPage.h"

#include "model/preferences/Preferences.h"
#include "ui/foundation/Card.h"
#include "ui/foundation/CardRow.h"
#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/IconTile.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowText.h"
#include "ui/foundation/SectionLabel.h"
#include "ui/foundation/SettingsRows.h"
#include "ui/foundation/Switch.h"
#include "ui/foundation/Symbol.h"
#include "ui/settings/NewSpaceDefaultsModel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace ovl {

using namespace new_space_defaults;

NewSpaceDefaultsPage::NewSpaceDefaultsPage(Preferences& prefs, FolderOpener openFolder, QWidget* parent)
    : RebuiltPage(parent), m_prefs(prefs), m_openFolder(std::move(openFolder))
{
    // Callers may leave the opener empty; showInFileManager() calls it unchecked, so the desktop's
    // own handler takes its place.
    if (!m_openFolder)
        m_openFolder = [](const std::filesystem::path& folder) {
            // With fromLocalFile(), characters such as # and % stay part of the path, where a
            // parsed URL would read them as syntax.
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
        };
    connect(&prefs, &Preferences::defaultOptionsChanged, this, [this] { requestRedraw(); });
    // Left to this constructor, since a virtual call made from the base's would not reach build()
    // here.
    redraw();
}

void NewSpaceDefaultsPage::build(QVBoxLayout& column)
{

    column.addWidget(new SectionLabel(QStringLiteral("New Spaces start with")));
    auto* toggles = new Card(0);
    toggles->setObjectName(QStringLiteral("defaultToggles"));
    const std::vector<ToggleRow> rows = defaultToggles();
    const IsolationOptions& options = m_prefs.defaultOptions();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ToggleRow& toggle = rows[i];
        // True for each row but the last: with six rows, i = 5 gives false.
        auto* row = new CardRow(i + 1 < rows.size());
        row->addContent(new IconTile(toggle.symbol, toggle.colorHex, 24));
        auto* text = new RowText(toggle.title, toggle.explanation);
        text->setDetailColor(Palette::secondaryText());
        row->addContent(text, 1);
        auto* control = new Switch(toggle.title);
        // Set before toggled is connected, so filling in the stored value does not write it back.
        control->setChecked(options.*toggle.field);
        // Copied out because rows, and toggle with it, are gone by the time the switch is flipped.
        const auto field = toggle.field;
        connect(control, &QAbstractButton::toggled, this, [this, field](bool on) {
            // The whole value goes back, with the fields this page does not show.
            m_prefs.setDefaultOptions(withField(m_prefs.defaultOptions(), field, on));
        });
        row->addContent(control);
        toggles->addContent(row);
    }
    column.addWidget(toggles);

    auto* note =
        settings_rows::plainLabel(QStringLiteral("Each Space can change these later, in its details."), 11.5,
                                  QFont::Normal, Palette::secondaryText());
    note->setIndent(4);
    column.addWidget(note);

    column.addWidget(new SectionLabel(QStringLiteral("Where things live")));
    auto* folders = new Card(0);
    folders->setObjectName(QStringLiteral("whereThingsLive"));
    const std::vector<FolderRow> places = whereThingsLive();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const FolderRow& place = places[i];
        auto* row = new CardRow(i + 1 < places.size());
        auto* symbol = new QLabel;
        symbol->setPixmap(symbolPixmap("folder", 15, Palette::secondaryText(), devicePixelRatioF()));
        symbol->setFixedWidth(24);
        symbol->setAlignment(Qt::AlignCenter);
        row->addContent(symbol);
        auto* text = new RowText(place.title, place.pathText);
        text->setDetailColor(Palette::secondaryText());
        row->addContent(text, 1);
        auto* button = new QPushButton(QStringLiteral("Show in Files"));
        // The buttons share one text, so the object name tells them apart.
        button->setObjectName(place.title);
        // Captures a copy of the row, since places ends with this call.
        connect(button, &QPushButton::clicked, this,
                [this, place] { showInFileManager(place, m_openFolder); });
        row->addContent(button);
        folders->addContent(row);
    }
    column.addWidget(folders);
}

} // namespace ovl
