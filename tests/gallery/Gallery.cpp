/*
 * Turns shots into PNG pictures and an index page. `render` goes through the schemes and, within
 * each, through the shots: it shows one, lets queued work finish with `settle`, grabs it with
 * `picture`, saves it, and has the shot undo its changes before the next one. `render` and
 * `indexPage` build the picture names separately from the shot's name and the scheme's suffix, so
 * a change to the pattern has to be made in both.
 */
#include "Gallery.h"

#include "model/PreferenceValues.h"
#include "ui/foundation/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <QWidget>

#include <cstdio>

namespace ovl::gallery {

namespace {

struct Scheme {
    AppearanceMode mode;
    const char* suffix;
};

constexpr Scheme kSchemes[] = {{AppearanceMode::Light, "light"}, {AppearanceMode::Dark, "dark"}};

// The dialogs open over `window`, in the order they were raised.
std::vector<QWidget*> dialogsOver(const QWidget& window)
{
    std::vector<QWidget*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &window || !widget->isVisible())
            continue;
        // Climbs the whole parent chain, so a dialog opened from another dialog is found too: the
        // first parent's window is that other dialog, and a later step reaches `window`.
        for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent->window() == &window) {
                dialogs.push_back(widget);
                break;
            }
        }
    }
    return dialogs;
}

bool save(const QImage& image, const QString& path)
{
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "gallery: could not save %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

void settle()
{
    // Refreshes are scheduled for the next turn of the loop, and what they change
    // schedules its own redraw: a few turns let every chain run out.
    for (int turn = 0; turn < 6; ++turn) {
        QCoreApplication::sendPostedEvents();
        // `deleteLater` requests wait for a return to the event loop, and the gallery's main
        // function never enters one, so they are asked for by type here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QImage picture(QWidget& window)
{
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const std::vector<QWidget*> dialogs = dialogsOver(window);
    if (dialogs.empty())
        return image;
    QPainter painter(&image);
    // The difference of the two global origins is the dialog's place in the image: a window at
    // (100, 50) and a dialog at (400, 250) give (300, 200). What reaches past the window's edge is
    // cut off.
    for (QWidget* dialog : dialogs)
        painter.drawPixmap(dialog->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), dialog->grab());
    return image;
}

bool render(const std::vector<Shot>& shots, const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "gallery: cannot make %s\n", qPrintable(folder));
        return false;
    }
    bool ok = true;
    for (const Scheme& scheme : kSchemes) {
        applyAppearance(scheme.mode);
        settle();
        for (const Shot& shot : shots) {
            QWidget* widget = shot.show();
            // `done` is not called for a shot that showed nothing; the run goes on but ends in
            // false.
            if (!widget) {
                std::fprintf(stderr, "gallery: %s showed nothing\n", qPrintable(shot.name));
                ok = false;
                continue;
            }
            settle();
            // `save` stands left of `&&`, so pictures are still written after an earlier failure.
            ok = save(picture(*widget),
                      QStringLiteral("%1/%2-%3.png").arg(folder, shot.name, scheme.suffix)) &&
                 ok;
            shot.done();
            settle();
        }
    }
    applyAppearance(AppearanceMode::Light);

    QSaveFile index(folder + QStringLiteral("/index.html"));
    // QSaveFile replaces the old index only in `commit`, so a failed write leaves that one as it
    // was.
    if (!index.open(QIODevice::WriteOnly) || index.write(indexPage(shots).toUtf8()) < 0 || !index.commit()) {
        std::fprintf(stderr, "gallery: could not write index.html\n");
        return false;
    }
    return ok;
}

QString indexPage(const std::vector<Shot>& shots)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Ombrivel gallery</title>\n"
        "<style>body{font-family:sans-serif;margin:24px;background:#888}"
        "section{margin-bottom:40px}h2{margin:0 0 4px}p{margin:0 0 8px}"
        "figure{display:inline-block;margin:0 16px 0 0;vertical-align:top}"
        "img{max-width:640px;border:1px solid #444}figcaption{font-size:12px}</style></head>\n"
        "<body><h1>Ombrivel gallery</h1>\n");
    for (const Shot& shot : shots) {
        // The name goes in unescaped and relies on the characters `Shot` allows; the caption is
        // free text and is escaped.
        html += QStringLiteral("<section id=\"%1\"><h2>%1</h2><p>%2</p>\n")
                    .arg(shot.name, shot.caption.toHtmlEscaped());
        for (const Scheme& scheme : kSchemes) {
            const QString file = QStringLiteral("%1-%2.png").arg(shot.name, scheme.suffix);
            html += QStringLiteral("<figure><a href=\"%1\"><img src=\"%1\" alt=\"%2 (%3)\"></a>"
                                   "<figcaption>%1</figcaption></figure>\n")
                        .arg(file, shot.name, scheme.suffix);
        }
        html += QStringLiteral("</section>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html;
}

} // namespace ovl::gallery
