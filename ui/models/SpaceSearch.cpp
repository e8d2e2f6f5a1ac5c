/*
 * Turns typed search text into trimmed queries once, in the constructor, so that matching many
 * Spaces repeats only the work on their labels and slugs.
 */
#include "ui/models/SpaceSearch.h"

#include <QLocale>

namespace ovl {

namespace {

template <class Trimmable> QString trimmed(const QString& text, Trimmable trimmable)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text[begin]))
        ++begin;
    while (end > begin && trimmable(text[end - 1]))
        --end;
    // For " a b " begin stops at 1 and end at 4, which gives "a b"; text of nothing but trimmable
    // characters gives an empty string.
    return text.mid(begin, end - begin);
}

bool isBlankOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Any space separator (no-break spaces too), and tabs.
bool isWhiteSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString labelOf(const Space& space)
{
    return QString::fromStdString(space.displayName());
}

} // namespace

SpaceSearch::SpaceSearch(const QString& text, Rule rule) : m_rule(rule)
{
    if (rule == Rule::label) {
        m_query = trimmed(text, isBlankOrTab);
        return;
    }
    const QString query = trimmed(text, isWhiteSpace);
    m_query = QLocale().toLower(query);
    // The two lower-casings are kept apart because they can differ: in a Turkish locale "I" can
    // become a dotless i for the label, while the slug needs "i".
    m_slugQuery = query.toLower();
}

bool SpaceSearch::matches(const Space& space) const
{
    if (m_query.isEmpty())
        return true;
    if (m_rule == Rule::label)
        return labelOf(space).contains(m_query, Qt::CaseInsensitive);
    return QLocale().toLower(labelOf(space)).contains(m_query) ||
           QString::fromStdString(space.cliSlug).contains(m_slugQuery);
}

} // namespace ovl
