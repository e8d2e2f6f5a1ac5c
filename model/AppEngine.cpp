/*
 * Converts engines to and from text through kAppEngineTexts, whose order must match the
 * enumerators' values.
 */
#include "model/AppEngine.h"

#include "model/lock/RawValue.h"

namespace ovl {

std::string_view rawValue(AppEngine engine)
{
    return kAppEngineTexts[std::size_t(engine)];
}

std::optional<AppEngine> appEngineFromRawValue(std::string_view text)
{
    return enumFromRawValue<AppEngine>(kAppEngineTexts, text);
}

} // namespace ovl
