#include "platform/GnomeShortcuts.h"

#include <QStringList>

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon.h>

// GLib's headers use the word "signals", which Qt defines as a macro.
#undef signals
#include <gio/gio.h>

#include <array>
#include <memory>

namespace ovl::platform {

namespace {

constexpr const char* kListSchema = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* kListKey = "custom-keybindings";
constexpr const char* kBindingSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const QString kFolder = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");
// Ombrivel's own entries are told from the user's by their folder's name.
const QString kOurPrefix = kFolder + QStringLiteral("ombrivel-");

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, GObjectDeleter>;

bool hasSchema(const char* id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

QStringList stringList(GSettings* settings, const char* key)
{
    QStringList list;
    gchar** values = g_settings_get_strv(settings, key);
    for (gchar** value = values; value && *value; ++value)
        list << QString::fromUtf8(*value);
    g_strfreev(values);
    return list;
}

void setStringList(GSettings* settings, const char* key, const QStringList& list)
{
    std::vector<QByteArray> bytes;
    std::vector<const gchar*> values;
    for (const QString& value : list)
        bytes.push_back(value.toUtf8());
    for (const QByteArray& value : bytes)
        values.push_back(value.constData());
    values.push_back(nullptr);
    g_settings_set_strv(settings, key, values.data());
}

QString stringValue(GSettings* settings, const char* key)
{
    gchar* value = g_settings_get_string(settings, key);
    QString text = QString::fromUtf8(value);
    g_free(value);
    return text;
}

Settings bindingAt(const QString& folder)
{
    return Settings(g_settings_new_with_path(kBindingSchema, folder.toUtf8().constData()));
}

} // namespace

bool GnomeShortcuts::isAvailable()
{
    return hasSchema(kListSchema) && hasSchema(kBindingSchema);
}

std::vector<GnomeShortcuts::Binding> GnomeShortcuts::ours()
{
    std::vector<Binding> found;
    if (!isAvailable())
        return found;
    Settings list(g_settings_new(kListSchema));
    for (const QString& folder : stringList(list.get(), kListKey)) {
        if (!folder.startsWith(kOurPrefix))
            continue;
        Settings binding = bindingAt(folder);
        found.push_back({folder.mid(kOurPrefix.size()).chopped(1), stringValue(binding.get(), "name"),
                         stringValue(binding.get(), "command"), stringValue(binding.get(), "binding")});
    }
    return found;
}

void GnomeShortcuts::replaceOurs(const std::vector<Binding>& bindings)
{
    if (!isAvailable())
        return;
    Settings list(g_settings_new(kListSchema));
    QStringList folders;
    for (const QString& folder : stringList(list.get(), kListKey)) {
        if (!folder.startsWith(kOurPrefix)) {
            folders << folder;
            continue;
        }
        // One of ours that goes: its values are taken away with it.
        Settings binding = bindingAt(folder);
        for (const char* key : {"name", "command", "binding"})
            g_settings_reset(binding.get(), key);
    }
    for (const Binding& wanted : bindings) {
        const QString folder = kOurPrefix + wanted.id + QLatin1Char('/');
        Settings binding = bindingAt(folder);
        g_settings_set_string(binding.get(), "name", wanted.name.toUtf8().constData());
        g_settings_set_string(binding.get(), "command", wanted.command.toUtf8().constData());
        g_settings_set_string(binding.get(), "binding", wanted.keys.toUtf8().constData());
        folders << folder;
    }
    setStringList(list.get(), kListKey, folders);
    g_settings_sync();
}

QString GnomeShortcuts::keys(std::uint32_t keysym, std::uint16_t x11Modifiers)
{
    static constexpr std::array<std::pair<std::uint16_t, const char*>, 4> kModifiers = {
        {{XCB_MOD_MASK_CONTROL, "<Control>"},
         {XCB_MOD_MASK_1, "<Alt>"},
         {XCB_MOD_MASK_SHIFT, "<Shift>"},
         {XCB_MOD_MASK_4, "<Super>"}}};
    char name[64] = {};
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    QString text;
    for (const auto& [mask, modifier] : kModifiers)
        if (x11Modifiers & mask)
            text += QLatin1String(modifier);
    return text + QString::fromLatin1(name);
}

} // namespace ovl::platform
