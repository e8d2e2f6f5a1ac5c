#pragma once

#include <QString>
#include <QWidget>

namespace ovl {

class Card;
class SectionLabel;

// One titled card of the inspector: the small upper-case caption over a rounded,
// bordered card holding the section's content. The card spans the width it is given;
// the content keeps to the leading edge.
class InspectorSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCaptionSpacing = 6;
    static constexpr int kPadding = 12;

    // Takes `content` over.
    InspectorSection(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QString title() const;
    QWidget* content() const { return m_content; }
    Card* card() const { return m_card; }

private:
    SectionLabel* m_caption;
    Card* m_card;
    QWidget* m_content;
};

} // namespace ovl
