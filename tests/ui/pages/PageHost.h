#pragma once

#include "../support/WidgetShots.h"

#include "model/PreferenceValues.h"
#include "ui/foundation/PageView.h"

#include <QVBoxLayout>

#include <memory>

namespace ovl::test {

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
    void shoot(const QString& name) const { shootLightAndDark(*m_window, name); }

private:
    std::unique_ptr<QWidget> m_window;
    PageView* m_view;
};

} // namespace ovl::test
