#pragma once

#include "model/Space.h"
#include "ui/foundation/RefreshScheduler.h"
#include "ui/spaces/SpaceActions.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ovl {

class MainUIState;

// What the banners above a list of Spaces say, decided from the state.
struct BannerTexts {
    struct Update {
        QString title;
        QString detail;
        bool operator==(const Update&) const = default;
    };
    struct Link {
        Space space;
        QString title;
        QString detail;
        bool operator==(const Link&) const = default;
    };
    // While copies of updated apps wait to be rebuilt.
    std::optional<Update> update;
    // While an app's sign-in links are lent to a Space that exists.
    std::optional<Link> link;
    // 12 points above the banners while one shows or a route is set, else none.
    int topPadding = 0;

    static BannerTexts of(const AppState& state, const QLocale& locale = QLocale::system());

    // "Claude, Slack were updated": the distinct names sorted by plain comparison.
    static QString updateTitle(const std::vector<std::string>& appNames);
    // "2 Spaces still run the old copy. Logins and data are kept." and, while some of
    // them run, " Open ones update when they quit."
    static QString updateDetail(std::size_t outdated, std::size_t running);
};

// The banners pinned above every list of Spaces: outdated copies with "Details" and
// "Update All", lent sign-in links with "Give Back Now". Takes no room when neither
// shows. Follows the Spaces, the running copies and the lent route.
class BannerStack : public QWidget {
    Q_OBJECT

public:
    BannerStack(MainUIState& ui, SpaceActions actions, QWidget* parent = nullptr);

    const BannerTexts& shown() const { return m_shown; }
    QWidget* updateBanner() const { return m_update; }
    QWidget* linkBanner() const { return m_link; }

private:
    void refresh();

    MainUIState& m_ui;
    SpaceActions m_actions;
    BannerTexts m_shown;
    QVBoxLayout* m_layout;
    QWidget* m_update;
    QLabel* m_updateTitle;
    QLabel* m_updateDetail;
    QWidget* m_link;
    class SpaceIcon* m_linkIcon;
    QLabel* m_linkTitle;
    QLabel* m_linkDetail;
    RefreshScheduler m_refresh;
};

} // namespace ovl
