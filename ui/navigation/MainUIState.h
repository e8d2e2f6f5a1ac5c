#pragma once

#include "builder/AppInfo.h"
#include "model/lock/Uuid.h"
#include "services/SupportRequest.h"
#include "ui/navigation/AppPage.h"

#include <QObject>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace ovl {

// One selection of the main window's sidebar. Never saved: every run starts at all.
class SidebarItem {
public:
    struct All {
        bool operator==(const All&) const = default;
    };
    struct Running {
        bool operator==(const Running&) const = default;
    };
    struct App {
        std::string bundleID; // compared exactly, letter case included
        bool operator==(const App&) const = default;
    };
    struct Set {
        Uuid setID;
        bool operator==(const Set&) const = default;
    };
    struct Page {
        AppPage page;
        bool operator==(const Page&) const = default;
    };

    SidebarItem() = default;
    static SidebarItem all() { return SidebarItem(All{}); }
    static SidebarItem running() { return SidebarItem(Running{}); }
    static SidebarItem app(std::string bundleID) { return SidebarItem(App{std::move(bundleID)}); }
    static SidebarItem set(Uuid setID) { return SidebarItem(Set{setID}); }
    static SidebarItem page(AppPage page) { return SidebarItem(Page{page}); }

    const std::variant<All, Running, App, Set, Page>& value() const { return m_value; }
    template <class Case> const Case* as() const { return std::get_if<Case>(&m_value); }

    bool operator==(const SidebarItem&) const = default;
    // The case's number first, then the payload (the page by its raw text).
    std::size_t hash() const;

private:
    template <class Case> explicit SidebarItem(Case value) : m_value(std::move(value)) {}

    std::variant<All, Running, App, Set, Page> m_value;
};

// Opens the New Space sheet; the sheet is presented once per id.
struct NewSpaceRequest {
    Uuid id = Uuid::random();
    std::optional<AppInfo> app;
    std::optional<std::string> name;
    std::optional<std::string> colorHex; // one of the preset hex texts, as spelt there
};

// Opens the Set editor for a Set, or for a new one when setID is none.
struct SetEditRequest {
    Uuid id = Uuid::random();
    std::optional<Uuid> setID;
    std::vector<Uuid> spaceIDs;
    std::optional<std::string> name;
};

// What the support form is to be filled with.
struct SupportDraft {
    SupportRequest::Kind kind = SupportRequest::Kind::problem;
    std::string subject;
    std::string message;
    std::optional<Uuid> spaceID;
    std::optional<std::string> log;

    bool operator==(const SupportDraft&) const = default;
};

// What the main window shows and the requests it is to present. One for the whole
// run, owned by the window manager; main thread only. Setters announce a change only
// when the value differs, except the two requests, which announce every store.
class MainUIState : public QObject {
    Q_OBJECT

public:
    explicit MainUIState(QObject* parent = nullptr);

    const SidebarItem& sidebar() const { return m_sidebar; }
    void setSidebar(SidebarItem item);
    const std::set<Uuid>& selection() const { return m_selection; }
    void setSelection(std::set<Uuid> selection);
    const std::string& search() const { return m_search; }
    void setSearch(std::string search);
    const std::optional<NewSpaceRequest>& newSpace() const { return m_newSpace; }
    void setNewSpace(std::optional<NewSpaceRequest> request);
    const std::optional<SetEditRequest>& editSet() const { return m_editSet; }
    void setEditSet(std::optional<SetEditRequest> request);
    bool showsWelcome() const { return m_showsWelcome; }
    void setShowsWelcome(bool shows);
    bool showsInspector() const { return m_showsInspector; }
    void setShowsInspector(bool shows);
    bool isDropTargeted() const { return m_isDropTargeted; }
    void setIsDropTargeted(bool targeted);
    int searchFocusRequest() const { return m_searchFocusRequest; }
    void setSearchFocusRequest(int request);

signals:
    void sidebarChanged();
    void selectionChanged();
    void searchChanged();
    void newSpaceChanged();
    void editSetChanged();
    void showsWelcomeChanged();
    void showsInspectorChanged();
    void isDropTargetedChanged();
    void searchFocusRequestChanged();

private:
    SidebarItem m_sidebar;
    std::set<Uuid> m_selection;
    std::string m_search;
    std::optional<NewSpaceRequest> m_newSpace;
    std::optional<SetEditRequest> m_editSet;
    bool m_showsWelcome = false;
    bool m_showsInspector = true;
    bool m_isDropTargeted = false;
    int m_searchFocusRequest = 0;
};

// The draft the support form shows, and a counter raised at every hand-over so that
// an equal draft still refills a form the user has edited.
class SupportContext : public QObject {
    Q_OBJECT

public:
    explicit SupportContext(QObject* parent = nullptr);

    const SupportDraft& draft() const { return m_draft; }
    void setDraft(SupportDraft draft);
    int revision() const { return m_revision; }
    void setRevision(int revision);

signals:
    void draftChanged();
    void revisionChanged();

private:
    SupportDraft m_draft;
    int m_revision = 0;
};

} // namespace ovl

template <> struct std::hash<ovl::SidebarItem> {
    std::size_t operator()(const ovl::SidebarItem& item) const noexcept { return item.hash(); }
};
