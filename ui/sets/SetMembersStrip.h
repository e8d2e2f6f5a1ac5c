#pragma once

#include "model/Space.h"

#include <QWidget>

#include <vector>

namespace ovl {

// The icons of a Set's Spaces side by side, each overlapping the one before by 28 %,
// up to `limit`; then a "+N" chip for the rest. Read out as one element naming every
// Space, the undrawn ones too.
class SetMembersStrip : public QWidget {
    Q_OBJECT

public:
    SetMembersStrip(std::vector<Space> spaces, qreal size, int limit, QWidget* parent = nullptr);

    void setSpaces(std::vector<Space> spaces);
    // How many icons are drawn, and the chip's text ("" for no chip).
    static std::size_t drawnCount(std::size_t spaces, int limit);
    static QString chipText(std::size_t spaces, int limit);

private:
    void rebuild();

    std::vector<Space> m_spaces;
    qreal m_size;
    int m_limit;
};

} // namespace ovl
