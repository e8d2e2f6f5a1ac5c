#pragma once

#include <QWidget>

#include <optional>

namespace ovl {

class RowText;
class Switch;

// A setting of an inspector card that is on or off: its title and explanation, and a
// switch at the trailing edge. The card owns the value: it shows the stored one with
// setOn, and a click reports the wanted one through clicked.
class SettingSwitchRow : public QWidget {
    Q_OBJECT

public:
    SettingSwitchRow(const QString& title, std::optional<QString> detail, QWidget* parent = nullptr);

    // Shows the value without reporting it.
    void setOn(bool on);
    bool isOn() const;
    Switch* toggle() const { return m_switch; }
    RowText* text() const { return m_text; }

signals:
    void clicked(bool on);

private:
    RowText* m_text;
    Switch* m_switch;
};

} // namespace ovl
