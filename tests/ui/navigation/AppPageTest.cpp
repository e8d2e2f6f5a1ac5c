/*
 * Checks the catalogue of pages through plain functions: the texts of each page, the way from raw
 * value to page, and the search. Search results are compared as lists of raw values in catalogue
 * order, so an expectation fixes both which pages match and their order.
 */
#include "ui/navigation/AppPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ovl;

namespace {

// The pages a query finds, by raw value, in catalogue order.
std::vector<std::string> found(std::string_view query)
{
    std::vector<std::string> pages;
    for (AppPage page : kAllAppPages)
        if (matches(page, query))
            pages.emplace_back(rawValue(page));
    return pages;
}

using Pages = std::vector<std::string>;

} // namespace

TEST(AppPageTest, CatalogueInDeclaredOrderWithItsTexts)
{
    // An assertion that ends the test, since the checks after it read the first and last entries.
    ASSERT_EQ(kAllAppPages.size(), 12u);
    EXPECT_EQ(kAllAppPages.front(), AppPage::updates);
    EXPECT_EQ(kAllAppPages.back(), AppPage::spaces);
    for (std::size_t i = 0; i < kAllAppPages.size(); ++i) {
        const AppPage page = kAllAppPages[i];
        // A page's numeric value equals its position, so reordering the enum without the
        // catalogue, or the reverse, fails here.
        EXPECT_EQ(static_cast<std::size_t>(page), i);
        EXPECT_EQ(appPageFromRawValue(rawValue(page)), page);
        // Six hex digits with no leading mark, as in D9A21F.
        EXPECT_EQ(colorHex(page).size(), 6u) << rawValue(page);
        EXPECT_FALSE(subtitle(page).empty()) << rawValue(page);
        // Queries come lower-cased: a keyword with a capital would never be found.
        for (std::string_view keyword : keywords(page))
            EXPECT_EQ(std::string(keyword).find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos)
                << keyword;
    }
    EXPECT_EQ(title(AppPage::spaces), "New Spaces");
    EXPECT_EQ(symbol(AppPage::terminal), "apple.terminal.fill");
    EXPECT_EQ(colorHex(AppPage::automation), "D9A21F");
    EXPECT_EQ(subtitle(AppPage::storage),
              "Copies share disk space with the originals where the file system makes reflinks. "
              "Only each Space\u2019s data counts.");
    EXPECT_EQ(keywords(AppPage::lock).size(), 16u);
    EXPECT_EQ(keywords(AppPage::general).size(), 17u);
    // Words a Linux user would type for these pages; each must find its page by title or keyword.
    for (const auto& [page, linuxWord] :
         {std::pair{AppPage::general, "tray"}, std::pair{AppPage::general, "taskbar"},
          std::pair{AppPage::spaces, "keyring"}})
        EXPECT_TRUE(matches(page, linuxWord)) << linuxWord;
    EXPECT_EQ(keywords(AppPage::spaces).back(), "isolation");
}

TEST(AppPageTest, OnlyTheExactIdentifierGivesAPage)
{
    // Identifiers are compared as they stand: another letter case, a blank at either end, an
    // unknown word or empty text gives no page, not a default one.
    EXPECT_EQ(appPageFromRawValue("spaces"), AppPage::spaces);
    for (const char* text : {"Spaces", "Updates", " updates", "updates ", "settings", ""})
        EXPECT_EQ(appPageFromRawValue(text), std::nullopt) << text;
}

TEST(AppPageTest, SearchFindsTitlesAndKeywordsButNotSubtitles)
{
    // An empty query matches every page, so a cleared search shows the whole catalogue.
    EXPECT_EQ(found("").size(), 12u);
    EXPECT_EQ(found("focus"), (Pages{"sets"}));
    // A query of several words is looked for as one piece of text, blanks included.
    EXPECT_EQ(found("do not disturb"), (Pages{"sets", "notifications"}));
    EXPECT_EQ(found("url"), (Pages{"links", "automation"}));
    EXPECT_EQ(found("privacy"), (Pages{"lock", "general"}));
    EXPECT_EQ(found("login"), (Pages{"links", "general"}));
    // "Space Sets" and "New Spaces" by their titles, Storage by "space used".
    EXPECT_EQ(found("space"), (Pages{"sets", "storage", "spaces"}));
    EXPECT_EQ(found("key"), (Pages{"lock", "shortcuts", "spaces"}));
    // A query found in no title or keyword gives an empty list.
    EXPECT_EQ(found("clone"), Pages{});
    // The query comes lower-cased; one that is not finds nothing.
    EXPECT_EQ(found("Sets"), Pages{});
    // The same word in lower case does find the page. The search does not fold the query itself,
    // so lowering its case is up to the caller.
    EXPECT_EQ(found("sets"), (Pages{"sets"}));
    EXPECT_EQ(found("claude://"), (Pages{"links"}));
}
