#pragma once

#include "PropertyValue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace ovl::platform {

// The user defaults of one domain: a binary property-list file of typed values,
// one key per setting. Every change re-reads the file, applies the change and writes the
// file whole and atomically, so keys written by another store of the same domain
// are kept. Reads see the file as it is now.
class DefaultsStore {
public:
    // The standard file of `domain`: ${XDG_CONFIG_HOME:-~/.config}/<domain>.plist.
    explicit DefaultsStore(const std::string& domain);
    // A store kept in an explicit file.
    static DefaultsStore atPath(std::filesystem::path file);

    static std::filesystem::path fileForDomain(const std::string& domain);

    const std::filesystem::path& filePath() const { return m_file; }

    std::optional<PropertyValue> value(const std::string& key) const;
    PropertyDictionary values() const;
    bool contains(const std::string& key) const { return value(key).has_value(); }

    // Throw FileError when the file cannot be written.
    void setValue(const std::string& key, const PropertyValue& value);
    void removeValue(const std::string& key);

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const FileStamp& o) const;
    };

    explicit DefaultsStore(std::filesystem::path file, int);
    const PropertyDictionary& load() const;
    void write(const PropertyDictionary& values);

    std::filesystem::path m_file;
    mutable std::optional<FileStamp> m_stamp;
    mutable PropertyDictionary m_cache;
};

} // namespace ovl::platform
