/*
 * Holds the sheet's step, app, search, form and created id, and announces a change of each with
 * its own signal. The setters stay silent when the value is the same, and form changes pass
 * through editForm. applyOnShow and chooseApp fill the form from a suggestion, announce the app
 * and then move to the customize step, in that order, so a listener can prepare the app's page
 * before the step shows it.
 */
#include "ui/newspace/NewSpaceState.h"

#include "builder/IconComposer.h"
#include "model/Space.h"

#include <algorithm>

namespace ovl {

namespace {

bool isSupported(const AppInfo& app)
{
    return app.support.kind() != SupportLevel::Kind::unsupported;
}

} // namespace

bool hasNonBlank(const QString& name)
{
    // A tab is a control character, not a space separator, so it is named on its own. A tab
    // followed by a space gives false, as does an empty name; a line break counts as content.
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c != u'\t' && c.category() != QChar::Separator_Space; });
}

NewSpaceState::NewSpaceState(NewSpaceRequest request, QObject* parent)
    : QObject(parent), m_request(std::move(request))
{
}

void NewSpaceState::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged();
}

void NewSpaceState::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
}

void NewSpaceState::editForm(const std::function<void(NewSpaceForm&)>& change)
{
    // The change works on a copy, so the old form is there to compare with; several fields set in
    // one call give one formChanged.
    NewSpaceForm form = m_form;
    change(form);
    if (form == m_form)
        return;
    m_form = std::move(form);
    emit formChanged();
}

void NewSpaceState::setCreatedID(const Uuid& id)
{
    // An empty optional differs from any id, so the first id is announced.
    if (m_createdID == id)
        return;
    m_createdID = id;
    emit createdIDChanged();
}

void NewSpaceState::applyOnShow(const IsolationOptions& defaultOptions, const Suggest& suggest)
{
    editForm([&](NewSpaceForm& form) { form.options = defaultOptions; });
    if (!m_request.app)
        return;
    const AppInfo& app = *m_request.app;
    if (isSupported(app)) {
        m_app = app;
        const NameSuggestion suggestion = suggest(app);
        editForm([&](NewSpaceForm& form) {
            form.name = suggestion.name;
            form.colorHex = suggestion.colorHex;
        });
        emit appChanged();
        setStep(Step::customize);
    }
    // A name or colour of the request is taken even when its app is not: picking an
    // app then replaces them with a suggestion.
    editForm([&](NewSpaceForm& form) {
        if (m_request.name && !m_request.name->empty())
            form.name = *m_request.name;
        if (m_request.colorHex)
            form.colorHex = *m_request.colorHex;
    });
}

bool NewSpaceState::chooseApp(const AppInfo& app, const Suggest& suggest)
{
    if (!isSupported(app))
        return false;
    // Choosing the same app again still resets name and colour and emits appChanged.
    m_app = app;
    const NameSuggestion suggestion = suggest(app);
    editForm([&](NewSpaceForm& form) {
        form.name = suggestion.name;
        form.colorHex = suggestion.colorHex;
    });
    emit appChanged();
    setStep(Step::customize);
    return true;
}

bool NewSpaceState::canCreate() const
{
    return hasNonBlank(QString::fromStdString(m_form.name));
}

std::optional<QString> NewSpaceState::badgeText() const
{
    return iconStyle().badgeText;
}

IconStyle NewSpaceState::iconStyle() const
{
    // The Dock icon is drawn from a Space; the preview asks the same question of the
    // Space the form would make, so both show the same letter.
    Space space;
    space.name = m_form.name;
    space.colorHex = m_form.colorHex;
    space.badge = m_form.badge;
    space.showsRing = m_form.showsRing;
    return IconComposer::style(space);
}

} // namespace ovl
