/*
 * Gives typed access to the values of a property list, either the program's own, built in as a
 * resource, or one read from a file. Both ways go through fromBytes, which accepts only a list
 * whose top level is a dictionary.
 */
#include "platform/BundleInfo.h"

#include "FileReading.h"

#include <QFile>

namespace ovl::platform {

const BundleInfo& BundleInfo::main()
{
    // Read and parsed once, on the first call; later calls return the same object.
    static const BundleInfo info = [] {
        QFile file(QStringLiteral(":/ombrivel/Info.plist"));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // Built into the program; missing only in a broken build, where the
        // readers' own fallbacks apply.
        return fromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
            .value_or(BundleInfo({}));
    }();
    return info;
}

std::optional<BundleInfo> BundleInfo::fromFile(const std::filesystem::path& file)
{
    auto bytes = readFileContents(file);
    if (!bytes)
        return std::nullopt;
    return fromBytes(*bytes);
}

std::optional<BundleInfo> BundleInfo::fromBytes(std::string_view bytes)
{
    auto parsed = parsePropertyList(bytes);
    if (!parsed)
        return std::nullopt;
    auto* dictionary = parsed->as<PropertyDictionary>();
    if (!dictionary)
        return std::nullopt;
    return BundleInfo(std::move(*dictionary));
}

std::optional<PropertyValue> BundleInfo::value(const std::string& key) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> BundleInfo::stringValue(const std::string& key) const
{
    auto found = value(key);
    if (!found)
        return std::nullopt;
    // A value of another type, such as a number, is treated like a missing key and not converted.
    if (const auto* text = found->as<std::string>())
        return *text;
    return std::nullopt;
}

} // namespace ovl::platform
