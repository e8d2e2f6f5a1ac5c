/*
 * Keeps one domain's preferences in a property-list file and holds a parsed copy of it in memory.
 * Reads go through load, which compares the file's stamp with the remembered one and parses again
 * when they differ, so changes made by other processes are picked up. A change copies the whole
 * dictionary, edits the copy and writes it out as a new file.
 */
#include "platform/DefaultsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Environment.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/PropertyListDocument.h"

#include <cerrno>

namespace ovl::platform {

namespace fs = std::filesystem;

// Device and inode reveal a file that was replaced by another one, even when size and time happen
// to agree.
bool DefaultsStore::FileStamp::operator==(const FileStamp& o) const
{
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

DefaultsStore::DefaultsStore(const std::string& domain) : m_file(fileForDomain(domain)) {}

// The unused int tells this constructor apart from the one that takes a domain; atPath passes 0.
DefaultsStore::DefaultsStore(fs::path file, int) : m_file(std::move(file)) {}

DefaultsStore DefaultsStore::atPath(fs::path file)
{
    return DefaultsStore(std::move(file), 0);
}

fs::path DefaultsStore::fileForDomain(const std::string& domain)
{
    return xdgConfigHome() / (domain + ".plist");
}

// The reference is to m_cache, which a later call may refill, so the callers copy what they need.
const PropertyDictionary& DefaultsStore::load() const
{
    struct stat info {};
    if (::stat(m_file.c_str(), &info) != 0) {
        m_stamp.reset();
        m_cache.clear();
        return m_cache;
    }
    // The stamp is taken before the file is read. If the file changes in between, the older stamp
    // won't match at the next call and the file is parsed again.
    const FileStamp stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    if (m_stamp && *m_stamp == stamp)
        return m_cache;
    const auto bytes = readFileContents(m_file);
    m_cache.clear();
    // An unreadable or foreign file reads as empty defaults, as a damaged
    // preferences file does elsewhere; the next change replaces it.
    if (auto parsed = parsePropertyList(bytes.value_or(std::string())))
        if (auto* dict = parsed->as<PropertyDictionary>())
            m_cache = std::move(*dict);
    // Set even when parsing failed, so a damaged file isn't parsed again until it changes.
    m_stamp = stamp;
    return m_cache;
}

std::optional<PropertyValue> DefaultsStore::value(const std::string& key) const
{
    const auto& values = load();
    if (auto it = values.find(key); it != values.end())
        return it->second;
    return std::nullopt;
}

PropertyDictionary DefaultsStore::values() const
{
    return load();
}

void DefaultsStore::setValue(const std::string& key, const PropertyValue& value)
{
    // Working on a copy leaves the cache in step with the file if the write throws.
    PropertyDictionary values = load();
    values[key] = value;
    write(values);
}

void DefaultsStore::removeValue(const std::string& key)
{
    PropertyDictionary values = load();
    if (values.erase(key) == 0)
        return;
    write(values);
}

void DefaultsStore::write(const PropertyDictionary& values)
{
    std::error_code error;
    fs::create_directories(m_file.parent_path(), error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t create", m_file.parent_path());
    std::string bytes;
    try {
        bytes = propertyListBinary(PropertyValue(values));
    } catch (const PropertyListError&) {
        // libplist could not be opened; callers report a file they could not write.
        throw FileError(ENOSYS, "Couldn\u2019t write", m_file);
    }
    writeFileAtomically(m_file, bytes, 0600);
    // Forgetting the stamp makes the next load read the new file; m_cache still holds the values
    // from before the change.
    m_stamp.reset();
}

} // namespace ovl::platform
