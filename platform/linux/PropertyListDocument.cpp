/*
 * Keeps a property list as a libplist dictionary tree together with the format it was read in, so
 * that it can be edited key by key and written out again. Loading goes from read, which takes in a
 * regular file, to parse, which picks a reader by the first bytes and insists on a dictionary at
 * the root. Lookups and edits work on that tree, and save writes what serialized makes of it. Each
 * document owns its tree: copying duplicates it, and moving leaves the source with a usable one.
 */
#include "platform/PropertyListDocument.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "PlistNode.h"
#include "PropertyListReaders.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ovl::platform {

using detail::libplist;
using detail::MallocPtr;
using detail::PlistPtr;

struct PropertyListDocument::Root {
    PlistPtr node;
};

namespace {

// Tells XML from OpenStep text by what follows the first '<', once a byte order mark and white
// space are passed over. A '<' that ends the text counts as no markup.
bool startsWithMarkup(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<' &&
           // "<" followed by hex digits is data in the OpenStep form, never XML markup
           first + 1 < bytes.size() &&
           (bytes[first + 1] == '?' || bytes[first + 1] == '!' ||
            bytes.substr(first + 1).starts_with("plist"));
}

} // namespace

PropertyListDocument::PropertyListDocument(Format format)
    : m_root(std::make_unique<Root>(Root{PlistPtr(libplist().plist_new_dict())})), m_format(format)
{
}

PropertyListDocument::PropertyListDocument(std::unique_ptr<Root> root, Format format)
    : m_root(std::move(root)), m_format(format)
{
}

PropertyListDocument::~PropertyListDocument() = default;

PropertyListDocument::PropertyListDocument(const PropertyListDocument& other)
    : m_root(std::make_unique<Root>(Root{PlistPtr(libplist().plist_copy(other.m_root->node.get()))})),
      m_format(other.m_format)
{
}

// Copies first and then swaps by move assignment, so a copy that throws leaves this document as it
// was.
PropertyListDocument& PropertyListDocument::operator=(const PropertyListDocument& other)
{
    if (this != &other)
        *this = PropertyListDocument(other);
    return *this;
}

// Gives the source a new empty dictionary instead of a null pointer, because the other methods
// dereference m_root without checking it.
PropertyListDocument::PropertyListDocument(PropertyListDocument&& other) noexcept
    : m_root(
          std::exchange(other.m_root, std::make_unique<Root>(Root{PlistPtr(libplist().plist_new_dict())}))),
      m_format(other.m_format)
{
}

// Swapping hands this document's former tree to the source, which frees it in its own time;
// assigning a document to itself changes nothing.
PropertyListDocument& PropertyListDocument::operator=(PropertyListDocument&& other) noexcept
{
    std::swap(m_root, other.m_root);
    std::swap(m_format, other.m_format);
    return *this;
}

PropertyListDocument PropertyListDocument::parse(std::string_view bytes)
{
    if (bytes.size() > UINT32_MAX)
        throw PropertyListError("The property list is too large.");
    PlistPtr node;
    Format format;
    if (bytes.starts_with("bplist00")) {
        format = Format::Binary;
        plist_t raw = nullptr;
        libplist().plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
        node.reset(raw);
        if (!node)
            throw PropertyListError(
                "The property list is damaged: its binary form is incomplete or malformed.");
    } else if (startsWithMarkup(bytes)) {
        format = Format::Xml;
        node = detail::readXmlPropertyList(bytes);
    } else {
        // Text of nothing but white space gets its own message here instead of a syntax error from
        // the OpenStep reader.
        if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
            throw PropertyListError("The property list is empty.");
        format = Format::OpenStep;
        node = detail::readOpenStepPropertyList(bytes);
    }
    // The other methods call libplist's dictionary functions on the root, so a list with an array
    // or a string at its root is refused here.
    if (libplist().plist_get_node_type(node.get()) != PLIST_DICT)
        throw PropertyListError("The property list does not hold a dictionary.");
    return PropertyListDocument(std::make_unique<Root>(Root{std::move(node)}), format);
}

PropertyListDocument PropertyListDocument::read(const std::filesystem::path& file)
{
    // Without blocking: a bundle may hold a pipe where a file should be, and opening
    // that must not wait for a writer that never comes.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        throw FileError(errno, "Couldn\u2019t open", file);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw FileError(errno, "Couldn\u2019t read", file);
    // Checked on the open descriptor and not on the path, so the file checked is the file read. A
    // directory reports EISDIR, a pipe or device EINVAL.
    if (!S_ISREG(info.st_mode))
        throw FileError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, "Couldn\u2019t read", file);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(errno, "Couldn\u2019t read", file);
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
        // Checked after each block, so an oversized file fails at most one 64 KiB buffer past the
        // limit instead of being loaded whole.
        if (bytes.size() > UINT32_MAX)
            throw PropertyListError("The property list is too large.");
    }
    return parse(bytes);
}

std::vector<std::string> PropertyListDocument::keys() const
{
    std::vector<std::string> out;
    plist_dict_iter it = nullptr;
    libplist().plist_dict_new_iter(m_root->node.get(), &it);
    // libplist leaves the iterator and each key for the caller to free; MallocPtr releases them on
    // every way out, a throwing emplace_back included.
    MallocPtr iterator(static_cast<char*>(it));
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        libplist().plist_dict_next_item(m_root->node.get(), it, &rawKey, &value);
        MallocPtr key(rawKey);
        if (!value)
            return out;
        out.emplace_back(key ? key.get() : "");
    }
}

bool PropertyListDocument::contains(const std::string& key) const
{
    return libplist().plist_dict_get_item(m_root->node.get(), key.c_str()) != nullptr;
}

std::optional<PropertyValue> PropertyListDocument::value(const std::string& key) const
{
    // The node still belongs to the tree, so no PlistPtr takes it; the caller gets a converted
    // value.
    plist_t node = libplist().plist_dict_get_item(m_root->node.get(), key.c_str());
    if (!node)
        return std::nullopt;
    return detail::propertyValueFromNode(node);
}

std::optional<std::string> PropertyListDocument::stringValue(const std::string& key) const
{
    plist_t node = libplist().plist_dict_get_item(m_root->node.get(), key.c_str());
    // A number or a date under the key gives nothing, just as a missing key does.
    if (!node || libplist().plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* raw = nullptr;
    libplist().plist_get_string_val(node, &raw);
    MallocPtr text(raw);
    return std::string(text ? text.get() : "");
}

PropertyDictionary PropertyListDocument::dictionary() const
{
    auto all = detail::propertyValueFromNode(m_root->node.get());
    if (!all || !all->as<PropertyDictionary>())
        return {};
    return std::move(*all->as<PropertyDictionary>());
}

void PropertyListDocument::setValue(const std::string& key, const PropertyValue& value)
{
    // The dictionary takes over the new node, which is why no PlistPtr holds it; a value already
    // under the key is replaced.
    libplist().plist_dict_set_item(m_root->node.get(), key.c_str(), detail::nodeFromPropertyValue(value));
}

void PropertyListDocument::removeValue(const std::string& key)
{
    libplist().plist_dict_remove_item(m_root->node.get(), key.c_str());
}

std::string PropertyListDocument::serialized() const
{
    // Only the binary form goes back to what it was: a list read as XML or as OpenStep text is
    // written as XML.
    char* bytes = nullptr;
    uint32_t length = 0;
    if (m_format == Format::Binary) {
        libplist().plist_to_bin(m_root->node.get(), &bytes, &length);
        std::string out(bytes ? bytes : "", bytes ? length : 0);
        libplist().plist_to_bin_free(bytes);
        return out;
    }
    libplist().plist_to_xml(m_root->node.get(), &bytes, &length);
    std::string out(bytes ? bytes : "", bytes ? length : 0);
    libplist().plist_to_xml_free(bytes);
    return out;
}

void PropertyListDocument::save(const std::filesystem::path& file) const
{
    writeFileAtomically(file, serialized());
}

} // namespace ovl::platform
