#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace ovl::gallery {

// One picture of the gallery: a window or a state of one, made ready by `show`, which
// returns the widget to picture (a window; the dialogs it holds open are drawn over
// it where they stand). `done` puts back what `show` changed, so the next picture
// starts from the same window.
struct Shot {
    QString name;    // the file's name without scheme and extension; letters, digits and '-'
    QString caption; // what a person sees in it
    std::function<QWidget*()> show;
    std::function<void()> done = [] {};
};

// Lets queued work run (redraws, deferred refreshes, deletions) until the views show
// what their state says.
void settle();

// The window as it shows on the screen: its own drawing (a dimming layer included)
// with the dialogs it holds open drawn over it where they stand.
QImage picture(QWidget& window);

// Renders every shot in light and in dark into `folder` as <name>-light.png and
// <name>-dark.png and writes index.html naming them. False, with what failed on the
// standard error, when a picture could not be made or saved.
bool render(const std::vector<Shot>& shots, const QString& folder);

// The page showing every shot by name, light beside dark.
QString indexPage(const std::vector<Shot>& shots);

} // namespace ovl::gallery
