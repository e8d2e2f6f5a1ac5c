#pragma once

#include "builder/AppInfo.h"
#include "builder/IconStyle.h"
#include "model/IsolationOptions.h"
#include "model/SpaceBadge.h"
#include "state/NameSuggestions.h"
#include "ui/navigation/MainUIState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace ovl {

// What the New Space sheet shows: pick the app, make it yours, follow the build.
// Compared by this order.
enum class NewSpaceStep { pick, customize, building };

// Everything the user sets for the new Space before "Create Space"; until then the
// Space exists only here.
struct NewSpaceForm {
    std::string name;
    std::string colorHex = "E5484D";
    SpaceBadge badge = SpaceBadge::letter();
    bool showsRing = true;
    IsolationOptions options;
    bool launchAtLogin = false;
    bool openWhenReady = true;
    bool lockWithTouchID = false;
    // Whether "What this Space keeps separate" is expanded.
    bool showsDetails = false;

    bool operator==(const NewSpaceForm&) const = default;
};

// The state of one New Space sheet, made fresh for every request and gone with the
// sheet: the step shown, the app chosen, the picker's search and the form. Pages
// read it and change it; each kind of change is announced on its own, so a page
// redraws only for what it shows. Main thread only.
class NewSpaceState : public QObject {
    Q_OBJECT

public:
    using Step = NewSpaceStep;
    // The name and colour offered for a new Space of an app.
    using Suggest = std::function<NameSuggestion(const AppInfo&)>;

    explicit NewSpaceState(NewSpaceRequest request, QObject* parent = nullptr);

    const NewSpaceRequest& request() const { return m_request; }
    Step step() const { return m_step; }
    void setStep(Step step);
    const std::optional<AppInfo>& app() const { return m_app; }
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);
    const NewSpaceForm& form() const { return m_form; }
    // Changes the form in place; announced only when something changed.
    void editForm(const std::function<void(NewSpaceForm&)>& change);
    const std::optional<Uuid>& createdID() const { return m_createdID; }
    void setCreatedID(const Uuid& id);

    // Run each time the sheet shows: the options start as the new-Space defaults; a
    // request's app that can be copied is taken as if picked and the sheet starts on
    // "Make it yours", with the request's name (unless empty) and colour over the
    // suggestion. A request without such an app leaves the rest as it was.
    void applyOnShow(const IsolationOptions& defaultOptions, const Suggest& suggest);
    // Takes a picked app: its suggested name and colour replace the typed ones and the
    // sheet moves on. An app that cannot be copied is ignored (false).
    bool chooseApp(const AppInfo& app, const Suggest& suggest);

    // "Create Space" is offered once the name holds more than blanks.
    bool canCreate() const;
    // The badge the Dock preview draws: the name's first letter upper-cased ("?" for a
    // blank name), the emoji, or none.
    std::optional<QString> badgeText() const;
    IconStyle iconStyle() const;

signals:
    void stepChanged();
    void appChanged();
    void searchChanged();
    void formChanged();
    void createdIDChanged();

private:
    NewSpaceRequest m_request;
    Step m_step = Step::pick;
    std::optional<AppInfo> m_app;
    QString m_search;
    NewSpaceForm m_form;
    std::optional<Uuid> m_createdID;
};

// Whether `name` holds something other than blanks (spaces, tabs and the other space
// separators), the same blanks the Dock icon's letter skips.
bool hasNonBlank(const QString& name);

} // namespace ovl
