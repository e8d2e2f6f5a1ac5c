#pragma once

#include "model/PreferenceValues.h"
#include "ui/foundation/Appearance.h"
#include "ui/foundation/PageView.h"

#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>

#include <memory>

namespace ovl::test {

// With OVL_PAGE_SHOTS naming a folder, saves `view` there in light and in dark for a
// person to look at; does nothing otherwise.
inline void shootInBothSchemes(QWidget& view, const QString& name)
{
    const QString folder = qEnvironmentVariable("OVL_PAGE_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    for (const auto& [mode, suffix] :
         {std::pair{AppearanceMode::Light, "light"}, std::pair{AppearanceMode::Dark, "dark"}}) {
        applyAppearance(mode);
        // The scheme change and the redraw it asks for each take a turn of the loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        view.grab().save(folder + "/" + name + "-" + suffix + ".png");
    }
    applyAppearance(AppearanceMode::Light);
}

// A page shown in the page frame inside a window, as the main window shows it.
class PageHost {
public:
    PageHost(AppPage page, QWidget* content)
        : m_window(std::make_unique<QWidget>()),
          m_view(new PageView(
              page, [content](AppPage) { return content; }, m_window.get()))
    {
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_window->resize(780, 1000);
        m_window->show();
    }

    PageView& view() const { return *m_view; }
    QWidget& window() const { return *m_window; }

    // With OVL_PAGE_SHOTS naming a folder, saves the frame there in light and in dark
    // for a person to look at; does nothing otherwise.
    void shoot(const QString& name) const { shootInBothSchemes(*m_window, name); }

private:
    std::unique_ptr<QWidget> m_window;
    PageView* m_view;
};

} // namespace ovl::test
