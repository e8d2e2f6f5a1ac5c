#include "model/AppEngine.h"

#include "model/lock/RawValue.h"

namespace ovl {

std::string_view rawValue(AppEngine engine)
{
    return appEngineTexts[std::size_t(engine)];
}

std::optional<AppEngine> appEngineFromRawValue(std::string_view text)
{
    return enumFromRawValue<AppEngine>(appEngineTexts, text);
}

} // namespace ovl
