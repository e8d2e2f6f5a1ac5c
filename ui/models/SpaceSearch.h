#pragma once

#include "model/Space.h"

#include <QString>

namespace ovl {

// The text typed into a search field of a list of Spaces, read by the rule of that
// list. Blanks and tabs around the text do not count; line breaks are typed on
// purpose and do. A search of nothing else lets every Space through.
class SpaceSearch {
public:
    enum class Rule {
        // The Space's display label ("<app> · <name>") holds the text, letter case
        // aside (the menu-bar panel). Only plain blanks and tabs are trimmed.
        label,
        // The display label, lower-cased in the current locale, holds the text
        // lower-cased there, or the command-line slug holds the text lower-cased
        // (the switcher and the main window's lists). Any blank and tabs are trimmed.
        labelOrSlug,
    };

    // Lets every Space through.
    SpaceSearch() = default;
    SpaceSearch(const QString& text, Rule rule);

    bool isEmpty() const { return m_query.isEmpty(); }
    // The text as it is compared: trimmed, and lower-cased for labelOrSlug.
    const QString& query() const { return m_query; }
    bool matches(const Space& space) const;

    bool operator==(const SpaceSearch&) const = default;

private:
    Rule m_rule = Rule::label;
    // Trimmed; lower-cased in the locale for labelOrSlug.
    QString m_query;
    // Trimmed and lower-cased without the locale, as slugs are made.
    QString m_slugQuery;
};

} // namespace ovl
