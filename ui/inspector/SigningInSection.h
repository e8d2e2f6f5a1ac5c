#pragma once

#include "model/Space.h"
#include "platform/CalendarDates.h"
#include "services/LinkRouter.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovl::signing_in_section {

// What the Signing In card shows: the lending to this Space while it lasts, else the
// offer to send the original app's sign-in links here.
struct Model {
    bool lending = false;  // the links are this Space's now
    QString until;         // the lending's end as a time of day
    QString giveBackTitle; // "Give Links Back to <app>"
    QString detail;        // names the schemes the browser hands logins back with
    QString sendTitle;     // "Send Sign-in Links Here for <n> Minutes"
    bool canSend = false;  // only once the copy has been built
};

// `schemes` are the original app's, in the catalogue's order; empty when the app is
// not in the catalogue.
Model makeModel(const Space& space, const std::vector<std::string>& schemes,
                const std::optional<LinkRouter::Route>& route, std::int64_t minutes,
                const platform::CalendarSettings& calendar = {});

// The offer's explanation: the first two schemes at most, or how to do without.
QString schemesDetail(const std::vector<std::string>& schemes);

inline const QString kOfferTitle = QStringLiteral("Signing in through your browser?");
inline const QString kLendingText = QStringLiteral("Links go to this Space until ");

} // namespace ovl::signing_in_section
