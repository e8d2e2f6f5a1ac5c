/*
 * Holds what the inspector shows for one Space and emits changed() only when a setter receives a
 * value that differs from the stored one.
 */
#include "ui/inspector/InspectorCard.h"

namespace ovl {

SpaceInspectorState::SpaceInspectorState(const Uuid& spaceID, QObject* parent)
    : QObject(parent), m_spaceID(spaceID)
{
}

void SpaceInspectorState::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void SpaceInspectorState::setShowsAdvanced(bool shows)
{
    if (shows == m_showsAdvanced)
        return;
    m_showsAdvanced = shows;
    emit changed();
}

void SpaceInspectorState::setArgumentsText(const QString& text)
{
    if (text == m_argumentsText)
        return;
    m_argumentsText = text;
    emit changed();
}

// Both flags are compared and stored together, so one call emits at most one signal. The parameter
// hides the signal's name, hence this->changed().
void SpaceInspectorState::setFingerprintState(bool available, bool changed)
{
    if (available == m_touchIDAvailable && changed == m_fingersChanged)
        return;
    m_touchIDAvailable = available;
    m_fingersChanged = changed;
    emit this->changed();
}

} // namespace ovl
