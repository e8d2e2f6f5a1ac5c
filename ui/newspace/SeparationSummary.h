#pragma once

#include "builder/AppInfo.h"
#include "model/IsolationOptions.h"
#include "ui/foundation/SchemeAware.h"
#include "ui/newspace/SeparationRules.h"

#include <QWidget>

#include <map>

class QAbstractButton;
class QLabel;

namespace ovl {

class RowText;

// What a new Space of the app keeps apart from the original, the app's known
// limitations, and the advanced separation switches, on a card. The caller owns the
// options: it sets them, and every switch reports the options it leaves through
// optionsChanged. Which rows and switches show follows the engine and the options.
class SeparationSummary : public SchemeColored<QWidget> {
    Q_OBJECT

public:
    explicit SeparationSummary(const AppInfo& app, QWidget* parent = nullptr);

    void setOptions(const IsolationOptions& options);
    const IsolationOptions& options() const { return m_options; }

    // The titles of the rows shown, in order.
    QStringList shownRowTitles() const;
    // The switches shown, in order.
    QList<QAbstractButton*> shownSwitches() const;
    QAbstractButton* switchFor(SeparationRules::Option option) const;
    // Every switch, shown or not, in order.
    QList<QAbstractButton*> allSwitches() const;
    QStringList limitationTexts() const;

signals:
    void optionsChanged(const IsolationOptions& options);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct RowViews {
        QWidget* row;
        RowText* text;
        QLabel* mark;
    };
    struct SwitchViews {
        QWidget* row;
        QLabel* label;
        QAbstractButton* toggle;
    };

    void sync();
    void applyColors() override;

    AppEngine m_engine;
    IsolationOptions m_options;
    std::vector<RowViews> m_rows; // one per summary row that can show, in order
    std::vector<std::pair<QLabel*, QLabel*>> m_limitations;
    std::map<SeparationRules::Option, SwitchViews> m_switches;
};

} // namespace ovl
