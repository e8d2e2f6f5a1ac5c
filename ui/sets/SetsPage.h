#pragma once

#include "model/SpaceSet.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/sets/SetMenu.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ovl {

class SetCard;

// A Set worth making, as the Sets page offers it.
struct SetsPageSuggestion {
    std::string name;
    // Every id the suggestion lists, for the editor.
    std::vector<Uuid> spaceIDs;
    // Those that still have a Space, in order.
    std::vector<Space> members;
    std::string emoji;
    std::string colorHex;

    // "A Work Set".
    std::string title() const { return "A " + name + " Set"; }
};

// The Sets page: the focus in place, every Set as a card, Sets worth making from
// Spaces that share a name, and how the desktop's focus mode and scripts reach Sets.
// It keeps nothing of its own and shows the state anew whenever the Sets, the Spaces
// or the focus change.
class SetsPage : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    // `openFocusSettings` opens where a focus mode is told which Set to focus on; by
    // default Ombrivel's own focus filter window.
    SetsPage(SetActions actions, std::function<void()> openFocusSettings = {}, QWidget* parent = nullptr);

    // The suggestions, each with the emoji of the suggestion of that name (ignoring
    // case; "⭐️" without one) and the colour of its first Space (else that
    // suggestion's, else the accent red).
    static std::vector<SetsPageSuggestion> suggestions(const AppState& state);
    // "Your Sets" or "No Sets yet".
    static QString headerText(bool hasSets);
    // The empty card's title.
    static QString emptyTitle(bool hasSpaces);

    // None while no Set is focused.
    QWidget* banner() const { return m_banner; }
    QLabel* bannerTitle() const { return m_bannerTitle; }
    QLabel* bannerDetail() const { return m_bannerDetail; }
    QPushButton* bannerStopButton() const { return m_bannerStop; }
    QString shownHeader() const;
    QPushButton* newSetButton() const { return m_newSet; }
    // None while a Set exists.
    QWidget* emptyState() const { return m_emptyState; }
    QString shownEmptyTitle() const;
    std::vector<SetCard*> cards() const { return m_cards; }
    // One "Make It…" button per suggestion, in order.
    std::vector<QPushButton*> makeItButtons() const { return m_makeIt; }
    QPushButton* focusSettingsButton() const { return m_focusSettings; }

private:
    void refresh();
    void applyColors() override;
    void colorTexts();
    // While a menu of one of the cards is open, the page waits: the menu would go
    // with its card.
    bool cardMenuIsOpen() const;
    void makeBanner(QVBoxLayout* into);
    void makeHeader(QVBoxLayout* into);
    void makeEmptyState(QVBoxLayout* into);
    void makeSuggestions(QVBoxLayout* into);
    void makeFocusFilterHelp(QVBoxLayout* into);

    SetActions m_actions;
    std::function<void()> m_openFocusSettings;
    // What changes with the state; the help below it stays.
    QWidget* m_changing = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QLabel* m_bannerDetail = nullptr;
    QPushButton* m_bannerStop = nullptr;
    QWidget* m_header = nullptr;
    QPushButton* m_newSet = nullptr;
    QWidget* m_emptyState = nullptr;
    std::vector<SetCard*> m_cards;
    std::vector<QPushButton*> m_makeIt;
    QPushButton* m_focusSettings = nullptr;
    QLabel* m_runningNote = nullptr;
    QLabel* m_calloutText = nullptr;
    RefreshScheduler m_refresh;
};

} // namespace ovl
