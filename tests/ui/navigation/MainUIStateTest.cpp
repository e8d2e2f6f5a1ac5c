/*
 * Pins down when the main window's state object and the support context emit their change signals,
 * and what the window state holds before anything is set. The tests call setters under a
 * QSignalSpy and count emissions, so a missing or extra signal fails just as a wrong value does.
 * Sidebar items and selections stay silent when an equal value is stored again, while a new-space
 * request signals even when repeated.
 */
#include "ui/navigation/MainUIState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ovl;

namespace {

// Each row stores `second` after `first` and expects the change to be announced
// (or not) as the value differs (or not).
TEST(MainUIStateTest, SidebarAnnouncesOnlyADifferentItem)
{
    const Uuid work = Uuid::random();
    const struct {
        const char* what;
        SidebarItem first;
        SidebarItem second;
        bool announced;
    } rows[] = {
        {"same page twice", SidebarItem::page(AppPage::lock), SidebarItem::page(AppPage::lock), false},
        {"another page", SidebarItem::page(AppPage::lock), SidebarItem::page(AppPage::links), true},
        {"same set", SidebarItem::set(work), SidebarItem::set(work), false},
        {"another set", SidebarItem::set(work), SidebarItem::set(Uuid::random()), true},
        {"app ids differ in case", SidebarItem::app("com.example.Mail"), SidebarItem::app("com.example.mail"),
         true},
        {"same app", SidebarItem::app("com.example.Mail"), SidebarItem::app("com.example.Mail"), false},
        {"running then all", SidebarItem::running(), SidebarItem::all(), true},
    };
    for (const auto& row : rows) {
        MainUIState ui;
        ui.setSidebar(row.first);
        // The spy starts after `first` is stored, so it counts the second call alone. Attached
        // earlier, a row such as "same page twice" would count the move away from the initial item
        // and report 1 instead of 0.
        QSignalSpy changed(&ui, &MainUIState::sidebarChanged);
        ui.setSidebar(row.second);
        EXPECT_EQ(changed.count(), row.announced ? 1 : 0) << row.what;
        EXPECT_EQ(ui.sidebar(), row.second) << row.what;
    }
}

TEST(MainUIStateTest, StartsAtAllWithTheInspectorShown)
{
    const MainUIState ui;
    EXPECT_EQ(ui.sidebar(), SidebarItem::all());
    EXPECT_TRUE(ui.selection().empty());
    EXPECT_TRUE(ui.showsInspector());
    EXPECT_FALSE(ui.showsWelcome());
    EXPECT_FALSE(ui.newSpace().has_value());
    EXPECT_EQ(ui.searchFocusRequest(), 0);
}

TEST(MainUIStateTest, ItemsHashByCaseAndPayload)
{
    const Uuid work = Uuid::random();
    const std::unordered_set<SidebarItem> items{
        SidebarItem::all(),
        SidebarItem::running(),
        SidebarItem::app("com.example.Mail"),
        SidebarItem::app("com.example.mail"),
        SidebarItem::set(work),
        SidebarItem::page(AppPage::updates),
        SidebarItem::page(AppPage::spaces),
    };
    // Seven items go in and seven stay. An equality that ignored case would merge the two mail
    // apps, and one that ignored the payload would merge the two pages.
    EXPECT_EQ(items.size(), 7u);
    // The looked-up item is built anew, so this passes if equal items also hash equally.
    EXPECT_EQ(items.count(SidebarItem::set(work)), 1u);
    EXPECT_EQ(items.count(SidebarItem::page(AppPage::spaces)), 1u);
    EXPECT_EQ(items.count(SidebarItem::app("COM.EXAMPLE.MAIL")), 0u);
}

TEST(MainUIStateTest, EqualValuesAreStoredSilentlyButRequestsAlwaysAnnounce)
{
    MainUIState ui;
    QSignalSpy selection(&ui, &MainUIState::selectionChanged);
    QSignalSpy newSpace(&ui, &MainUIState::newSpaceChanged);
    QSignalSpy editSet(&ui, &MainUIState::editSetChanged);
    QSignalSpy focus(&ui, &MainUIState::searchFocusRequestChanged);

    // An empty selection equals the initial one, so this call is silent. Storing `{one}` signals
    // and its repeat does not, which gives the total of 1.
    ui.setSelection({});
    const Uuid one = Uuid::random();
    ui.setSelection({one});
    ui.setSelection({one});
    EXPECT_EQ(selection.count(), 1);

    const NewSpaceRequest request{Uuid::random(), std::nullopt, std::string("Work"), std::nullopt};
    ui.setNewSpace(request);
    ui.setNewSpace(request);
    ui.setNewSpace(std::nullopt);
    ui.setNewSpace(std::nullopt);
    // Four calls give four signals, though the second and fourth change nothing: a listener hears
    // about the same request being made again.
    EXPECT_EQ(newSpace.count(), 4);
    ui.setEditSet(SetEditRequest{});
    ui.setEditSet(std::nullopt);
    EXPECT_EQ(editSet.count(), 2);

    // The counter goes from 0 to 1 to 2. Taking the next number makes each request a new value.
    ui.setSearchFocusRequest(ui.searchFocusRequest() + 1);
    ui.setSearchFocusRequest(ui.searchFocusRequest() + 1);
    EXPECT_EQ(focus.count(), 2);
    EXPECT_EQ(ui.searchFocusRequest(), 2);
}

TEST(MainUIStateTest, SupportContextAnnouncesADifferentDraftAndEveryNewRevision)
{
    SupportContext support;
    QSignalSpy draft(&support, &SupportContext::draftChanged);
    QSignalSpy revision(&support, &SupportContext::revisionChanged);

    // The empty draft handed over first: the draft stays, the revision still moves.
    support.setDraft(SupportDraft{});
    support.setRevision(support.revision() + 1);
    EXPECT_EQ(draft.count(), 0);
    EXPECT_EQ(revision.count(), 1);
    EXPECT_EQ(support.revision(), 1);

    // The revision is already 1, so storing 1 again adds no signal.
    support.setRevision(1);
    EXPECT_EQ(revision.count(), 1);

    const SupportDraft filled{SupportRequest::Kind::problem, "Build failed", "", std::nullopt,
                              std::string("log")};
    support.setDraft(filled);
    // The empty draft above was silent and this one equals the stored draft, so one signal remains
    // in total.
    support.setDraft(filled);
    EXPECT_EQ(draft.count(), 1);
    EXPECT_EQ(support.draft(), filled);
}

} // namespace
