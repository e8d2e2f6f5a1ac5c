/*
 * Holds the switcher's list, query, selection index and quit flag, and works out the matches from
 * the first two whenever they are asked for. Nothing caches the matches, so moveSelection() and
 * selectedSpace() filter again and read the stored index against that fresh result. The index is
 * stored unchecked and may lie past the last match, for example after setSpaces() brings a shorter
 * list; the readers bring it back into range.
 */
#include "SpaceSwitcherModel.h"

#include <QLocale>

#include <algorithm>

namespace ovl {

namespace {

// Line breaks are typed on purpose or not at all; only blanks and tabs are slack.
QString trimBlanksAndTabs(const QString& text)
{
    auto trimmable = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && trimmable(text[begin]))
        ++begin;
    while (end > begin && trimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

SpaceSwitcherModel::SpaceSwitcherModel(QObject* parent) : QObject(parent) {}

void SpaceSwitcherModel::setSpaces(std::vector<Space> spaces)
{
    if (spaces == m_spaces)
        return;
    m_spaces = std::move(spaces);
    emit spacesChanged();
}

void SpaceSwitcherModel::setSelected(int selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}

void SpaceSwitcherModel::setQuery(const QString& query)
{
    if (query != m_query) {
        m_query = query;
        emit queryChanged();
    }
    // Comes after queryChanged, so a directly connected slot sees the new query with the old
    // index.
    setSelected(0);
}

void SpaceSwitcherModel::setQuitInstead(bool quitInstead)
{
    if (quitInstead == m_quitInstead)
        return;
    m_quitInstead = quitInstead;
    emit quitInsteadChanged();
}

void SpaceSwitcherModel::reset(std::vector<Space> spaces)
{
    setSpaces(std::move(spaces));
    setQuery(QString());
    setSelected(0);
    setQuitInstead(false);
}

std::vector<Space> SpaceSwitcherModel::filtered() const
{
    const QString query = trimBlanksAndTabs(m_query);
    if (query.isEmpty())
        return m_spaces;
    const QLocale locale;
    // Titles are folded by the user's locale, slugs by fixed rules: under Turkish, "I" may become
    // "ı" for titles but stays "i" for slugs.
    const QString foldedQuery = locale.toLower(query);
    const QString slugQuery = query.toLower();
    std::vector<Space> matches;
    for (const Space& space : m_spaces) {
        const QString title = QString::fromStdString(space.source.name + " · " + space.name);
        if (locale.toLower(title).contains(foldedQuery) ||
            QString::fromStdString(space.cliSlug).contains(slugQuery))
            matches.push_back(space);
    }
    return matches;
}

void SpaceSwitcherModel::moveSelection(int offset)
{
    const int count = static_cast<int>(filtered().size());
    if (count == 0)
        return;
    // The remainder of a negative number is negative, hence the added count: from 0 by -4 among 3
    // gives -1, then 2. The wider type keeps the sum from overflowing.
    const long long moved = ((static_cast<long long>(m_selected) + offset) % count + count) % count;
    setSelected(static_cast<int>(moved));
}

std::optional<Space> SpaceSwitcherModel::selectedSpace() const
{
    auto matches = filtered();
    if (matches.empty())
        return std::nullopt;
    // An index of 5 among 3 matches yields the last one, a negative index the first.
    const int last = static_cast<int>(matches.size()) - 1;
    return matches[static_cast<std::size_t>(std::clamp(m_selected, 0, last))];
}

} // namespace ovl
