/*
 * Turns the separation switches into a JSON object, reads them back and hashes them. Writing puts
 * out each switch under its own key, while reading accepts a missing one, so a record that lacks a
 * key still loads. Writer, reader and hash each name the fields by hand, so a new switch has to be
 * added to all three.
 */
#include "model/IsolationOptions.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"

namespace ovl {

Json IsolationOptions::toJson() const
{
    Json out = Json::object();
    out["showInTitleBar"] = showInTitleBar;
    out["skipKeychainPrompts"] = skipKeychainPrompts;
    out["separateKeychain"] = separateKeychain;
    out["separateCommandLineTools"] = separateCommandLineTools;
    out["privateHomeFolder"] = privateHomeFolder;
    out["shareUserFolders"] = shareUserFolders;
    out["extraArguments"] = extraArguments;
    out["bringOverSettings"] = bringOverSettings;
    return out;
}

IsolationOptions IsolationOptions::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "IsolationOptions");
    IsolationOptions options;
    // value_or decides only when the key is absent: a record without privateHomeFolder reads as
    // false, one without separateKeychain as true.
    options.showInTitleBar = reader.optionalBoolean("showInTitleBar").value_or(true);
    options.skipKeychainPrompts = reader.optionalBoolean("skipKeychainPrompts").value_or(true);
    options.separateKeychain = reader.optionalBoolean("separateKeychain").value_or(true);
    options.separateCommandLineTools = reader.optionalBoolean("separateCommandLineTools").value_or(true);
    options.privateHomeFolder = reader.optionalBoolean("privateHomeFolder").value_or(false);
    options.shareUserFolders = reader.optionalBoolean("shareUserFolders").value_or(true);
    // A record without this key keeps the empty list the value starts with.
    if (const Json* arguments = reader.find("extraArguments"))
        options.extraArguments = decodeArray(*arguments, reader.pathTo("extraArguments"), decodeText);
    options.bringOverSettings = reader.optionalBoolean("bringOverSettings").value_or(false);
    return options;
}

std::size_t hashValue(const IsolationOptions& o)
{
    // The number of arguments goes in ahead of the strings, so lists of different lengths already
    // differ before their texts are added.
    Hasher hasher;
    hasher.add(o.showInTitleBar)
        .add(o.skipKeychainPrompts)
        .add(o.separateKeychain)
        .add(o.separateCommandLineTools)
        .add(o.privateHomeFolder)
        .add(o.shareUserFolders)
        .add(o.extraArguments.size());
    for (const std::string& argument : o.extraArguments)
        hasher.add(argument);
    return hasher.add(o.bringOverSettings).value();
}

} // namespace ovl
