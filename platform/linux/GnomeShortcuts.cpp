/*
 * Reads and writes the program's own custom shortcuts in GNOME's settings. GNOME keeps one list of
 * folder paths and, at each path, the name, command and key combination of a shortcut; entries
 * whose folder starts with kOurPrefix are handled here and the others stay in the list as they
 * are. Both ours() and replaceOurs() first get libgio through gnomeSettings() and do nothing
 * without it. keys() writes a combination in the text form those settings use.
 */
#include "platform/GnomeShortcuts.h"

#include "platform/linux/GioCalls.h"

#include <QStringList>

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon.h>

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

// GNOME's settings through libgio, which is there whenever the schemas are: each
// GSettings is released when it goes.
class GnomeSettings {
public:
    // Takes over the reference to `settings` and drops it in the destructor; copying is deleted
    // because a copy would drop it twice.
    GnomeSettings(const GioCalls& gio, GSettings* settings) : m_gio(gio), m_settings(settings) {}
    ~GnomeSettings() { m_gio.g_object_unref(m_settings); }
    GnomeSettings(const GnomeSettings&) = delete;
    GnomeSettings& operator=(const GnomeSettings&) = delete;

    static GnomeSettings list(const GioCalls& gio) { return {gio, gio.g_settings_new(kListSchema)}; }
    static GnomeSettings binding(const GioCalls& gio, const QString& folder)
    {
        return {gio, gio.g_settings_new_with_path(kBindingSchema, folder.toUtf8().constData())};
    }

    QStringList stringList(const char* key) const
    {
        QStringList list;
        gchar** values = m_gio.g_settings_get_strv(m_settings, key);
        // The array ends with a null pointer; it and its strings belong to the caller and are
        // freed together after being copied.
        for (gchar** value = values; value && *value; ++value)
            list << QString::fromUtf8(*value);
        m_gio.g_strfreev(values);
        return list;
    }

    void setStringList(const char* key, const QStringList& list) const
    {
        std::vector<QByteArray> bytes;
        std::vector<const gchar*> values;
        for (const QString& value : list)
            bytes.push_back(value.toUtf8());
        // The pointers refer to memory held by `bytes`, so it has to be complete and live until
        // the call below; GLib finds the end by the null pointer.
        for (const QByteArray& value : bytes)
            values.push_back(value.constData());
        values.push_back(nullptr);
        m_gio.g_settings_set_strv(m_settings, key, values.data());
    }

    QString string(const char* key) const
    {
        gchar* value = m_gio.g_settings_get_string(m_settings, key);
        QString text = QString::fromUtf8(value);
        m_gio.g_free(value);
        return text;
    }

    void setString(const char* key, const QString& value) const
    {
        m_gio.g_settings_set_string(m_settings, key, value.toUtf8().constData());
    }

    void reset(const char* key) const { m_gio.g_settings_reset(m_settings, key); }

private:
    const GioCalls& m_gio;
    GSettings* m_settings;
};

bool hasSchema(const GioCalls& gio, const char* id)
{
    GSettingsSchema* schema = installedSchema(gio, id);
    if (!schema)
        return false;
    gio.g_settings_schema_unref(schema);
    return true;
}

// libgio when it opens and GNOME's shortcut schemas are installed, else nothing.
const GioCalls* gnomeSettings()
{
    const GioCalls* calls = gio();
    // g_settings_new ends the program when a schema is missing, so both are looked up before a
    // GnomeSettings is made.
    return calls && hasSchema(*calls, kListSchema) && hasSchema(*calls, kBindingSchema) ? calls : nullptr;
}

} // namespace

bool GnomeShortcuts::isAvailable()
{
    return gnomeSettings() != nullptr;
}

std::vector<GnomeShortcuts::Binding> GnomeShortcuts::ours()
{
    std::vector<Binding> found;
    const GioCalls* gio = gnomeSettings();
    if (!gio)
        return found;
    const GnomeSettings list = GnomeSettings::list(*gio);
    for (const QString& folder : list.stringList(kListKey)) {
        if (!folder.startsWith(kOurPrefix))
            continue;
        const GnomeSettings binding = GnomeSettings::binding(*gio, folder);
        // The id is what stands between the prefix and the closing slash: a folder of kOurPrefix
        // followed by 3/ gives 3.
        found.push_back({folder.mid(kOurPrefix.size()).chopped(1), binding.string("name"),
                         binding.string("command"), binding.string("binding")});
    }
    return found;
}

void GnomeShortcuts::replaceOurs(const std::vector<Binding>& bindings)
{
    const GioCalls* gio = gnomeSettings();
    if (!gio)
        return;
    const GnomeSettings list = GnomeSettings::list(*gio);
    QStringList folders;
    for (const QString& folder : list.stringList(kListKey)) {
        if (!folder.startsWith(kOurPrefix)) {
            // The user's entries keep their order; the program's are added after them.
            folders << folder;
            continue;
        }
        // One of ours that goes: its values are taken away with it.
        const GnomeSettings binding = GnomeSettings::binding(*gio, folder);
        for (const char* key : {"name", "command", "binding"})
            binding.reset(key);
    }
    for (const Binding& wanted : bindings) {
        const QString folder = kOurPrefix + wanted.id + QLatin1Char('/');
        const GnomeSettings binding = GnomeSettings::binding(*gio, folder);
        binding.setString("name", wanted.name);
        binding.setString("command", wanted.command);
        binding.setString("binding", wanted.keys);
        folders << folder;
    }
    // The list is written after the values, so a new folder already has its shortcut when it
    // appears there.
    list.setStringList(kListKey, folders);
    // Settings are written asynchronously; this waits until they are.
    gio->g_settings_sync();
}

// Modifiers come first, in the table's order, then the key's name: Control and Shift (4 + 1) with
// keysym 0x61 give "<Control><Shift>a". Other modifier bits are dropped, and an invalid keysym
// gives an empty text.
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
